// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/PropertyPageFormats.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qtplatform {

int ShowFormatPage(QWidget* owner, const QString& title, const QStringList& formats, int current) {
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QObject::tr("Video format the camera sends:"), &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("formats"));
    list->addItems(formats);
    // With 5 formats, 0 to 4 are rows; -1 or 5 presets none, so enableOk then starts with OK
    // disabled.
    if (current >= 0 && current < formats.size()) list->setCurrentRow(current);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    auto enableOk = [buttons, list] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(list->currentRow() >= 0);
    };
    // Run once by hand, because the signal reports only changes made after it is connected and the
    // preset row came earlier.
    enableOk();
    QObject::connect(list, &QListWidget::currentRowChanged, enableOk);
    // A double click skips the OK button; it lands on an item, which the click has already made
    // the current row.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return -1;
    // The row is read while the dialog still exists, since the list is its child and goes with it
    // on return.
    return list->currentRow();
}

}  // namespace qtplatform
