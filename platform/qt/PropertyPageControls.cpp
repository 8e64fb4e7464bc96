// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/PropertyPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace qtplatform {

using Helper::PropertyControl;

namespace {

// An editor for `control` that calls `changed` on every edit; `show` sets what it displays
// (and so calls `changed` in turn).
QWidget* MakeEditor(PropertyControl& control, QWidget* parent,
                    const std::function<void(int)>& changed, std::function<void(int)>& show) {
    // Each path sets the starting value before it connects its signal, so building the page calls
    // changed for no control, and leaves in show a closure over the widget it made.
    switch (control.kind) {
        case PropertyControl::Kind::CheckBox: {
            auto* box = new QCheckBox(parent);
            box->setObjectName(QString::fromStdString(control.key));
            box->setChecked(control.value != 0);
            QObject::connect(box, &QCheckBox::toggled, [changed](bool on) { changed(on ? 1 : 0); });
            show = [box](int value) { box->setChecked(value != 0); };
            return box;
        }
        case PropertyControl::Kind::Choice: {
            auto* list = new QComboBox(parent);
            list->setObjectName(QString::fromStdString(control.key));
            for (const std::string& name : control.choiceNames)
                list->addItem(QString::fromStdString(name));
            auto indexOf = [&control](int value) {
                // A value that is not among choiceValues gives -1, which leaves the list with
                // nothing chosen; the handler below ignores -1, so control.value stays as it was.
                for (std::size_t i = 0; i < control.choiceValues.size(); ++i)
                    if (control.choiceValues[i] == value) return int(i);
                return -1;
            };
            list->setCurrentIndex(indexOf(control.value));
            QObject::connect(list, &QComboBox::currentIndexChanged, [changed, &control](int index) {
                if (index >= 0 && std::size_t(index) < control.choiceValues.size())
                    changed(control.choiceValues[index]);
            });
            show = [list, indexOf](int value) { list->setCurrentIndex(indexOf(value)); };
            return list;
        }
        case PropertyControl::Kind::Slider:
            break;
    }
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QString::fromStdString(control.key));
    // The range goes in before the value, since a slider clamps its value to the range it has at
    // that moment, 0 to 99 for a new one.
    slider->setRange(control.minimum, control.maximum);
    slider->setSingleStep(control.step);
    // A tenth of the range, but at least one single step: 0 to 255 with step 1 gives 25, while 0
    // to 5 gives 0 and falls back to 1.
    slider->setPageStep(std::max(control.step, (control.maximum - control.minimum) / 10));
    slider->setValue(control.value);
    slider->setMinimumWidth(200);
    auto* number = new QLabel(QString::number(control.value), row);
    number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("-00000")));
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(slider);
    layout->addWidget(number);
    QObject::connect(slider, &QSlider::valueChanged, [changed, number](int value) {
        number->setText(QString::number(value));
        changed(value);
    });
    show = [slider](int value) { slider->setValue(value); };
    return row;
}

}  // namespace

bool ShowControlsPage(QWidget* owner, const QString& title, std::vector<PropertyControl>& controls,
                      const std::function<void(const std::string& key, int value)>& apply) {
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    std::vector<int> opening;
    // Sized in advance so that shows[i], opening[i] and controls[i] belong to the same control and
    // MakeEditor can fill its slot by reference.
    std::vector<std::function<void(int)>> shows(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // The editors keep references to this element while the dialog lives, so controls must not
        // be resized while the page is open, not even from within apply.
        PropertyControl& control = controls[i];
        opening.push_back(control.value);
        auto changed = [&control, &apply](int value) {
            // An editor set to the value already held causes no apply. The value is stored before
            // apply runs, so controls is up to date inside that call.
            if (value == control.value) return;
            control.value = value;
            apply(control.key, value);
        };
        form->addRow(QString::fromStdString(control.label),
                     MakeEditor(control, &dialog, changed, shows[i]));
    }
    if (controls.empty())
        form->addRow(new QLabel(QObject::tr("This camera has no controls."), &dialog));

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults,
        &dialog);
    buttons->button(QDialogButtonBox::RestoreDefaults)->setText(QObject::tr("Defaults"));
    buttons->button(QDialogButtonBox::RestoreDefaults)->setEnabled(!controls.empty());
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Defaults go through the editors, so the display, control.value and apply follow the same
    // path as an edit by hand. The button neither accepts nor rejects the dialog, so Cancel can
    // still undo them.
    QObject::connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked,
                     [&] {
                         for (std::size_t i = 0; i < controls.size(); ++i)
                             shows[i](controls[i].defaultValue);
                     });

    if (dialog.exec() == QDialog::Accepted) return true;
    // Reached by Cancel, Escape or closing the window. Only a control that differs from its
    // opening value is applied again: one opened at 10 and left at 50 gets apply with 10, one
    // moved there and back gets no call.
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].value != opening[i]) {
            controls[i].value = opening[i];
            apply(controls[i].key, opening[i]);
        }
    return false;
}

}  // namespace qtplatform
