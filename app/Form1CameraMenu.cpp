// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The "Cameras" menu commands, the pin-properties request and the graph failures of the preview.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/Form1.h"
#include "app/Form2.h"
#include "app/Messages.h"
#include "app/SnapshotPane.h"
#include "platform/helper/Helper.h"
#include "platform/qt/WindowHandles.h"
#include "platform/toolkit/EventGuard.h"
#include "platform/toolkit/Logging.h"
#include "preview/DSPreview.h"

using app::MenuItem;

namespace {
constexpr logging::Logger kCameraLog{logging::Area::Camera};

// A choice the property pages could not remember is told as an unwritable Settings.txt is.
void TellUnsavedCameraSettings(const std::string& file) {
    if (file.empty()) return;
    toolkit::CurrentToolkit().MessageBox(app::messages::CameraSettingsNotSaved(file),
                                         toolkit::MessageIcon::None);
}
}  // namespace

void Form1::OnMenuItem(MenuItem item) {
    static constexpr std::pair<MenuItem, void (Form1::*)()> kCommands[] = {
        {MenuItem::ConfigPin, &Form1::mnuCamerasConfigPin_Click},
        {MenuItem::ConfigFilter, &Form1::mnuCamerasConfigFilter_Click},
        {MenuItem::Stop, &Form1::mnuCamerasStop_Click},
        {MenuItem::AddNew, &Form1::mnuCamerasAddNew_Click},
        {MenuItem::Remove, &Form1::mnuCamerasRemove_Click},
    };
    for (const auto& [command, handler] : kCommands)
        if (command == item) return (this->*handler)();
}

void Form1::mnuCamerasConfigPin_Click() {
    configPin_ = !configPin_;
    ShowState();
    SaveSettings();
}

void Form1::dspPreview_ShowPinProps(const std::shared_ptr<QuartzTypeLib::IPinInfo>& CapturePin) {
    if (!configPin_) return;
    auto page = Helper::CreatePinPropertyPage();
    page->SetPin(CapturePin);
    page->ShowPages(toolkit::HandleOf(this));
    TellUnsavedCameraSettings(page->UnsavedSettingsFile());
}

void Form1::mnuCamerasConfigFilter_Click() {
    auto page = Helper::CreateFilterPropertyPage();
    auto filter = dspPreview->CaptureFilter();
    page->SetFilter(filter ? QuartzTypeLib::QueryInterface<QuartzTypeLib::IFilterInfo>(filter)
                           : nullptr);
    page->ShowPages(toolkit::HandleOf(this));
    TellUnsavedCameraSettings(page->UnsavedSettingsFile());
}

void Form1::mnuCamerasAddNew_Click() {
    if (!form2_) form2_ = new Form2(this);
    form2_->exec();
    if (!form2_->Oked) return;

    const std::string name = form2_->CameraName;
    // The settings file keeps a name between double quotes and has no escape for one inside.
    if (name.find('"') != std::string::npos) {
        ShowMessage(app::messages::NameHasQuote(name), false);
        return;
    }
    if (IsCameraInMenu(name)) {
        ShowMessage(app::messages::AlreadyInMenu(name), false);
        return;
    }

    returningCamera_.Forget();
    dspPreview->StopCamera();
    stoppedForSwitch_ = false;
    ShowState();

    if (dspPreview->StartCamera(name)) {
        // Into the placeholder when the list is empty, else at the end of the list (also when
        // no camera runs, so no listed camera is overwritten).
        currentCamera_ = cameras_.Append(name);
        ShowState();
        SaveSettings();
        return;
    }
    RestartAfterFailedStart(name);
}

void Form1::RestartAfterFailedStart(const std::string& name) {
    ShowMessage(app::messages::CameraDidNotStart(name, dspPreview->Error, dspPreview->Failure()),
                true);
    if (currentCamera_ < 0) return;
    if (dspPreview->StartCamera(menu_->CameraCaption(currentCamera_))) {
        stoppedForSwitch_ = false;
        ShowState();
        SaveSettings();
    } else {
        ReportCameraFailure(dspPreview->Error);
    }
}

void Form1::mnuCamerasStartChoice_Click(std::int16_t index) {
    if (index == currentCamera_) return;
    returningCamera_.Forget();
    if (currentCamera_ >= 0) {
        dspPreview->StopCamera();
        stoppedForSwitch_ = true;
        ShowState();
    }

    const std::string name = menu_->CameraCaption(index);
    if (dspPreview->StartCamera(name)) {
        picSnapshot->Clear();
        currentCamera_ = index;
        stoppedForSwitch_ = false;
        ShowState();
        SaveSettings();
        return;
    }
    RestartAfterFailedStart(name);
}

void Form1::mnuCamerasStop_Click() {
    if (dspPreview->State() != QuartzTypeLib::State_Running) return;
    dspPreview->StopCamera();
    picSnapshot->Clear();
    currentCamera_ = -1;
    ShowState();
    SaveSettings();
}

void Form1::mnuCamerasRemove_Click() {
    returningCamera_.Forget();
    dspPreview->StopCamera();
    currentCamera_ = -1;
    stoppedForSwitch_ = false;
    cameras_.Clear();
    configPin_ = false;
    ShowState();
    settings_.DeleteSettings();
}

void Form1::ReportCameraFailure(std::int32_t code) {
    const std::string caption = menu_->CameraCaption(currentCamera_);
    // The item stays usable, so the user can try the camera again once it is back.
    currentCamera_ = -1;
    ShowState();
    picSnapshot->Clear();
    SaveSettings();
    returningCamera_.FailureMessageShown(true);
    ShowMessage(app::messages::SelectedCameraFailed(caption, code, dspPreview->Failure()), true);
    returningCamera_.FailureMessageShown(false);
}

void Form1::dspPreview_GraphError(int code, const QString& reason) {
    kCameraLog.Warning("the camera graph failed: %s", reason.toUtf8().constData());
    dspPreview->StopCamera();
    ShowState();
    if (currentCamera_ < 0) return;
    if (dspPreview->Failure().cause == QuartzTypeLib::FailureCause::NotConnected && deviceWatch_)
        returningCamera_.Unplugged(menu_->CameraCaption(currentCamera_), ListedDevices().size());
    ReportCameraFailure(code);
}

void Form1::WatchForReturningCameras() {
    replugRetry_ = new QTimer(this);
    replugRetry_->setSingleShot(true);
    replugRetry_->setInterval(200);
    connect(replugRetry_, &QTimer::timeout, this,
            [this] { toolkit::GuardHandler([this] { RestartUnpluggedCamera(); }); });
    // Without the helper's enumeration a returning camera simply is not noticed.
    try {
        deviceWatch_ = Helper::CreateDeviceEnumerator();
    } catch (const std::exception& failure) {
        kCameraLog.Warning("returning cameras are not watched: %s", failure.what());
        return;
    }
    deviceWatch_->WatchCategory(Helper::kVideoInputDeviceCategory, [self = QPointer<Form1>(this)] {
        if (self) toolkit::GuardHandler([&] { self->RestartUnpluggedCamera(); });
    });
}

std::vector<std::string> Form1::ListedDevices() {
    std::vector<std::string> names;
    for (const auto& device :
         deviceWatch_->EnumerateCategory(Helper::kVideoInputDeviceCategory)->Items())
        names.push_back(device->DeviceName());
    return names;
}

void Form1::RestartUnpluggedCamera() {
    if (!returningCamera_.Waiting() || !deviceWatch_) return;
    const app::ReturningCamera::Decision decision = returningCamera_.DevicesListed(
        ListedDevices(), currentCamera_ >= 0, QApplication::activeModalWidget() != nullptr);
    using Kind = app::ReturningCamera::Decision::Kind;
    if (decision.kind == Kind::LookAgainLater) replugRetry_->start();
    if (decision.kind != Kind::Restart) return;
    const std::vector<std::string> names = cameras_.Names();
    const auto listed = std::find(names.begin(), names.end(), decision.camera);
    if (listed == names.end()) return;  // no longer in the list
    kCameraLog.Info("the camera is back: %s", decision.camera.c_str());
    // As the user would choose it: checked in the menu, remembered in Settings.txt.
    mnuCamerasStartChoice_Click(static_cast<std::int16_t>(listed - names.begin()));
}
