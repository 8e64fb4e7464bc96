// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Form2.h"

#include <QCloseEvent>
#include <QCollator>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "app/CloseKey.h"
#include "app/Twips.h"
#include "app/WindowFont.h"
#include "platform/helper/Helper.h"
#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/EventGuard.h"

namespace {
constexpr float kClientWidth = 4275, kClientHeight = 5010;
}  // namespace

Form2::Form2(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("Add new camera"));
    setFont(app::WindowFont());
    app::AddCloseKey(this);
    setFixedSize(toolkit::TwipsToPixelsX(kClientWidth), toolkit::TwipsToPixelsY(kClientHeight));

    lstFilters = new QListWidget(this);
    lstFilters->setGeometry(app::PixelRect(0, 0, 4275, 4470));
    lstFilters->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFilters->setAccessibleName(tr("Available cameras"));
    lstFilters->setAccessibleDescription(
        tr("The cameras present now. Choose one with the arrow keys, then press Enter."));

    cmdOk = new QPushButton(tr("Ok"), this);
    cmdOk->setGeometry(app::PixelRect(2220, 4560, 855, 375));
    cmdOk->setDefault(true);
    cmdOk->setEnabled(false);

    cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setGeometry(app::PixelRect(3300, 4560, 855, 375));

    connect(cmdOk, &QPushButton::clicked, this,
            [this] { toolkit::GuardHandler([this] { cmdOk_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this,
            [this] { toolkit::GuardHandler([this] { cmdCancel_Click(); }); });
    connect(lstFilters, &QListWidget::itemSelectionChanged, this,
            [this] { toolkit::GuardHandler([this] { lstFilters_Click(); }); });
    // Only a double-click on an entry is reported, never one on the empty area below them.
    connect(lstFilters, &QListWidget::itemDoubleClicked, this,
            [this] { toolkit::GuardHandler([this] { lstFilters_DblClick(); }); });
}

void Form2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The program's showing rebuilds the list; a restore by the window system does not.
    if (!event->spontaneous()) toolkit::GuardHandler([this] { Form_Activate(); });
}

void Form2::Form_Activate() {
    lstFilters->clear();
    auto enumerator = Helper::CreateDeviceEnumerator();
    auto collection = enumerator->EnumerateCategory(Helper::kVideoInputDeviceCategory);
    if (!collection)
        throw QuartzTypeLib::ComError(QuartzTypeLib::E_NOINTERFACE, "Form2",
                                      "The device enumeration returned no collection");
    enumerator.reset();
    // A graph manager is held while the list fills, as the capture graph will be built next.
    auto graph = QuartzTypeLib::CreateFilgraphManager();
    for (const auto& item : collection->Items()) {
        if (!item)
            throw QuartzTypeLib::ComError(QuartzTypeLib::E_NOINTERFACE, "Form2",
                                          "No such interface supported");
        AddSorted(item->DeviceName());
    }
    graph.reset();
    // Selected with the focus on Ok, so that Enter accepts it.
    if (const int row = ObviousChoice(); row >= 0) {
        lstFilters->setCurrentRow(row);
        cmdOk->setFocus();
    }
}

int Form2::ObviousChoice() const {
    if (lstFilters->count() == 1) return 0;
    // The test camera is always listed, so a user with one webcam sees two entries.
    int realCamera = -1;
    for (int row = 0; row < lstFilters->count(); ++row) {
        if (lstFilters->item(row)->text() == QLatin1String(Helper::kTestPatternCameraName))
            continue;
        if (realCamera >= 0) return -1;
        realCamera = row;
    }
    return realCamera;
}

void Form2::AddSorted(const std::string& name) {
    const QString text = QString::fromStdString(name);
    // The user's language decides the order ("Écran" next to "Ecran", not after "Zeta"), and
    // numbers count as numbers ("Camera 2" before "Camera 10").
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    int row = 0;
    while (row < lstFilters->count() && collator.compare(lstFilters->item(row)->text(), text) <= 0)
        ++row;
    lstFilters->insertItem(row, text);
}

void Form2::cmdOk_Click() {
    QListWidgetItem* selected = lstFilters->currentItem();
    if (!selected || !selected->isSelected()) return;
    Oked = true;
    CameraName = selected->text().toStdString();
    lstFilters->setFocus();
    hide();
}

void Form2::lstFilters_DblClick() {
    cmdOk_Click();
}

void Form2::cmdCancel_Click() {
    Oked = false;
    lstFilters->setFocus();
    hide();
}

void Form2::lstFilters_Click() {
    cmdOk->setEnabled(!lstFilters->selectedItems().isEmpty());
}

void Form2::reject() {
    toolkit::GuardHandler([this] { cmdCancel_Click(); });
}

void Form2::closeEvent(QCloseEvent* event) {
    // The close box only hides the dialog; the main window deletes it at the end of the run.
    event->ignore();
    Oked = false;
    hide();
}

void Form2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!isMinimized()) lstFilters->resize(width(), lstFilters->height());
}
