// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QtCameraMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "platform/toolkit/PlatformError.h"

namespace app {

namespace {

// Qt flips a checkable action's mark before it reports the click; the window's handlers own the
// mark, so the flip is undone first.
void UndoAutomaticCheck(QAction* action, bool checkedAfterClick) {
    if (action->isCheckable()) action->setChecked(!checkedAfterClick);
}

// The menu's texts belong to the main window's translation context.
QString Tr(const char* text) {
    return QCoreApplication::translate("Form1", text);
}

// A menu text treats "&" as the mark of an access key; a camera name shows every "&" it holds.
QString MenuText(const std::string& caption) {
    return QString::fromStdString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A camera item keeps its caption's bytes as they were given, beside the text it shows: a name
// that is not valid UTF-8 (read from a Settings.txt written in another encoding) shows with
// replacement characters but is given back, and written back, unchanged.
void SetCaption(QAction* action, const std::string& caption) {
    action->setText(MenuText(caption));
    action->setData(QByteArray::fromStdString(caption));
}

std::string CaptionOf(const QAction* action) {
    const QVariant bytes = action->data();
    if (bytes.isValid()) return bytes.toByteArray().toStdString();
    return action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
}

[[noreturn]] void RaiseNoSuchItem(std::int16_t index) {
    throw toolkit::PlatformError(
        kNoSuchMenuItem, "Stillframe",
        "Control array element '" + std::to_string(index) + "' doesn't exist");
}

}  // namespace

QtCameraMenu::QtCameraMenu(QMenuBar* bar) {
    mnuCameras_ = bar->addMenu(Tr(QT_TRANSLATE_NOOP("Form1", "Cameras")));
    mnuCamerasConfigPin_ = mnuCameras_->addAction(
        Tr(QT_TRANSLATE_NOOP("Form1", "Configure capture properties on start")));
    mnuCamerasConfigPin_->setCheckable(true);
    mnuCameras_->addSeparator();
    mnuCamerasStart_ = mnuCameras_->addMenu(Tr(QT_TRANSLATE_NOOP("Form1", "Start camera")));
    QAction* placeholder = NewCameraAction(0);
    SetCaption(placeholder, kPlaceholderCaption);
    placeholder->setEnabled(false);
    mnuCamerasConfigFilter_ =
        mnuCameras_->addAction(Tr(QT_TRANSLATE_NOOP("Form1", "Configure camera properties...")));
    mnuCamerasConfigFilter_->setEnabled(false);
    mnuCamerasStop_ = mnuCameras_->addAction(Tr(QT_TRANSLATE_NOOP("Form1", "Stop camera")));
    mnuCamerasStop_->setEnabled(false);
    mnuCameras_->addSeparator();
    mnuCamerasAddNew_ = mnuCameras_->addAction(Tr(QT_TRANSLATE_NOOP("Form1", "Add new camera...")));
    mnuCamerasRemove_ =
        mnuCameras_->addAction(Tr(QT_TRANSLATE_NOOP("Form1", "Remove camera list")));
    mnuCamerasRemove_->setEnabled(false);

    const std::pair<QAction*, MenuItem> fixed[] = {
        {mnuCamerasConfigPin_, MenuItem::ConfigPin},
        {mnuCamerasConfigFilter_, MenuItem::ConfigFilter},
        {mnuCamerasStop_, MenuItem::Stop},
        {mnuCamerasAddNew_, MenuItem::AddNew},
        {mnuCamerasRemove_, MenuItem::Remove},
    };
    for (auto [action, item] : fixed) {
        QObject::connect(action, &QAction::triggered, action, [this, action, item](bool checked) {
            UndoAutomaticCheck(action, checked);
            if (onItem_) onItem_(item);
        });
    }
}

void QtCameraMenu::SetClickHandlers(std::function<void(MenuItem)> onItem,
                                    std::function<void(std::int16_t)> onCamera) {
    onItem_ = std::move(onItem);
    onCamera_ = std::move(onCamera);
}

QAction* QtCameraMenu::NewCameraAction(std::int16_t index) {
    QAction* action = mnuCamerasStart_->addAction(QString());
    action->setCheckable(true);
    // Items are added and removed only at the end, so an item keeps its index while it exists.
    QObject::connect(action, &QAction::triggered, action, [this, action, index](bool checked) {
        UndoAutomaticCheck(action, checked);
        if (onCamera_) onCamera_(index);
    });
    mnuCamerasStartChoice_.push_back(action);
    return action;
}

QAction* QtCameraMenu::Action(MenuItem item) const {
    switch (item) {
        case MenuItem::ConfigPin:
            return mnuCamerasConfigPin_;
        case MenuItem::ConfigFilter:
            return mnuCamerasConfigFilter_;
        case MenuItem::Stop:
            return mnuCamerasStop_;
        case MenuItem::AddNew:
            return mnuCamerasAddNew_;
        case MenuItem::Remove:
            return mnuCamerasRemove_;
    }
    return nullptr;
}

QAction* QtCameraMenu::CameraAction(std::int16_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mnuCamerasStartChoice_.size())
        RaiseNoSuchItem(index);
    return mnuCamerasStartChoice_[static_cast<std::size_t>(index)];
}

std::int16_t QtCameraMenu::HighestIndex() const {
    return static_cast<std::int16_t>(mnuCamerasStartChoice_.size() - 1);
}

void QtCameraMenu::AddCameraItem(std::int16_t index) {
    if (index != HighestIndex() + 1)
        throw toolkit::PlatformError(360, "Stillframe", "Object already loaded");
    NewCameraAction(index);
}

void QtCameraMenu::RemoveCameraItem(std::int16_t index) {
    if (index == 0 || index != HighestIndex()) RaiseNoSuchItem(index);
    QAction* action = mnuCamerasStartChoice_.back();
    mnuCamerasStartChoice_.pop_back();
    mnuCamerasStart_->removeAction(action);
    delete action;
}

std::string QtCameraMenu::CameraCaption(std::int16_t index) const {
    return CaptionOf(CameraAction(index));
}

void QtCameraMenu::SetCameraCaption(std::int16_t index, const std::string& caption) {
    SetCaption(CameraAction(index), caption);
}

bool QtCameraMenu::CameraChecked(std::int16_t index) const {
    return CameraAction(index)->isChecked();
}

void QtCameraMenu::SetCameraChecked(std::int16_t index, bool checked) {
    CameraAction(index)->setChecked(checked);
}

bool QtCameraMenu::CameraEnabled(std::int16_t index) const {
    return CameraAction(index)->isEnabled();
}

void QtCameraMenu::SetCameraEnabled(std::int16_t index, bool enabled) {
    CameraAction(index)->setEnabled(enabled);
}

bool QtCameraMenu::Checked(MenuItem item) const {
    return Action(item)->isChecked();
}
void QtCameraMenu::SetChecked(MenuItem item, bool checked) {
    Action(item)->setChecked(checked);
}
bool QtCameraMenu::Enabled(MenuItem item) const {
    return Action(item)->isEnabled();
}
void QtCameraMenu::SetEnabled(MenuItem item, bool enabled) {
    Action(item)->setEnabled(enabled);
}

}  // namespace app
