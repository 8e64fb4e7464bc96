// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowCameras.h"

#include <algorithm>

#include "app/Messages.h"
#include "platform/toolkit/EventGuard.h"
#include "platform/toolkit/Logging.h"

namespace app {
namespace {
// Keeps the camera list, the running camera and the options in step with the preview pane, the
// menu and the settings file. A command stops or starts the pane, changes the fields and then
// calls ShowState, so the window shows the new facts; lasting changes are saved after that.
// currentCamera_ keeps the previous camera's index until a new one has started, which lets
// RestartAfterFailedStart go back to it. When that fails too, or a running graph breaks,
// ReportCameraFailure leaves no camera selected. An unplugged camera is remembered by
// returningCamera_, and DevicesChanged starts it again through StartChoice.
constexpr logging::Logger kCameraLog{logging::Area::Camera};
constexpr logging::Logger kSettingsLog{logging::Area::Settings, "Settings.txt"};
}  // namespace

WindowCameras::WindowCameras(CameraMenu& menu, CameraPane& pane, CameraFeedback& feedback)
    : menu_(menu), pane_(pane), feedback_(feedback), cameras_(menu) {}

std::string WindowCameras::CurrentCaption() const {
    return currentCamera_ >= 0 ? menu_.CameraCaption(currentCamera_) : std::string();
}

// The values are in the order of WindowState's fields. The list is held by reference, so the
// result must not outlive this object.
WindowState WindowCameras::State() {
    return {cameras_, currentCamera_, pane_.HasGraph(), configPin_, snapping_, stoppedForSwitch_};
}

void WindowCameras::SetSnapping(bool snapping) {
    snapping_ = snapping;
    feedback_.ShowState();
}

void WindowCameras::Load() {
    const LoadedSettings loaded = settings_.LoadSettings();
    configPin_ = loaded.configPin;
    // The names go in before the index is used: with names A and B and a current camera of 1, the
    // start below looks up B's caption.
    for (const auto& name : loaded.names) cameras_.Append(name);
    currentCamera_ = loaded.currentCamera;
    feedback_.ShowState();
    if (!loaded.problem.empty()) {
        kSettingsLog.Warning("%s", loaded.problem.c_str());
        // The window is on screen first, so the message has its owner to stand on.
        feedback_.ShowWindow();
        feedback_.ShowMessage(messages::SettingsUnreadable(SettingsFile::FullPath(), loaded.problem,
                                                           settings_.BackupName()),
                              false);
    }
    // Set up before the return below, so cameras started later from the menu are watched too.
    WatchForReturningCameras();
    if (currentCamera_ < 0) return;
    // On screen before the camera starts: building a graph can take a moment.
    feedback_.ShowWindow();
    if (pane_.StartCamera(menu_.CameraCaption(currentCamera_)))
        feedback_.ShowState();
    else
        ReportCameraFailure(pane_.Error());
}

// An empty string means success. After a failure the state in memory stays as it is, and the next
// change tries to save again.
void WindowCameras::SaveSettings() {
    const std::string failure =
        settings_.SaveSettings(configPin_, currentCamera_, cameras_.Names());
    if (failure.empty()) return;
    kSettingsLog.Warning("%s", failure.c_str());
    feedback_.ShowMessage(messages::SettingsNotSaved(SettingsFile::FullPath(), failure), false);
}

void WindowCameras::ToggleConfigPin() {
    configPin_ = !configPin_;
    feedback_.ShowState();
    SaveSettings();
}

// currentCamera_ is left alone until the start succeeds, since a failure goes back to it.
// stoppedForSwitch_ is cleared, so without a graph the snapshot buttons are off meanwhile.
void WindowCameras::AddCamera(const std::string& name) {
    returningCamera_.Forget();
    pane_.StopCamera();
    stoppedForSwitch_ = false;
    feedback_.ShowState();

    if (pane_.StartCamera(name)) {
        // Into the placeholder when the list is empty, else at the end of the list (also when
        // no camera runs, so no listed camera is overwritten).
        currentCamera_ = cameras_.Append(name);
        feedback_.ShowState();
        SaveSettings();
        return;
    }
    RestartAfterFailedStart(name);
}

// Expects the pane stopped and currentCamera_ still naming the camera that ran before, or -1. The
// message is made first, because the restart would replace the pane's error.
void WindowCameras::RestartAfterFailedStart(const std::string& name) {
    feedback_.ShowMessage(messages::CameraDidNotStart(name, pane_.Error(), pane_.Failure()), true);
    if (currentCamera_ < 0) return;
    if (pane_.StartCamera(menu_.CameraCaption(currentCamera_))) {
        stoppedForSwitch_ = false;
        feedback_.ShowState();
        SaveSettings();
    } else {
        ReportCameraFailure(pane_.Error());
    }
}

void WindowCameras::StartChoice(std::int16_t index) {
    if (index == currentCamera_) return;
    returningCamera_.Forget();
    // Only a switch away from a selected camera sets the flag; going from -1 to item 2 stops
    // nothing.
    if (currentCamera_ >= 0) {
        pane_.StopCamera();
        stoppedForSwitch_ = true;
        feedback_.ShowState();
    }

    const std::string name = menu_.CameraCaption(index);
    if (pane_.StartCamera(name)) {
        // The old snapshot goes only once the new camera runs, so it survives a failed switch
        // whose restart works.
        feedback_.ClearSnapshot();
        currentCamera_ = index;
        stoppedForSwitch_ = false;
        feedback_.ShowState();
        SaveSettings();
        return;
    }
    RestartAfterFailedStart(name);
}

void WindowCameras::Stop() {
    if (!pane_.Runs()) return;
    pane_.StopCamera();
    feedback_.ClearSnapshot();
    // Saved as -1, so the next start of the program starts no camera.
    currentCamera_ = -1;
    feedback_.ShowState();
    SaveSettings();
}

// Puts the fields back to their defaults and deletes the settings instead of saving them; a
// SaveSettings after this would write them anew.
void WindowCameras::RemoveList() {
    returningCamera_.Forget();
    pane_.StopCamera();
    currentCamera_ = -1;
    stoppedForSwitch_ = false;
    cameras_.Clear();
    configPin_ = false;
    feedback_.ShowState();
    settings_.DeleteSettings();
}

// Needs currentCamera_ to be 0 or more, which each caller checks; the caption is read before the
// index is reset.
void WindowCameras::ReportCameraFailure(std::int32_t code) {
    const std::string caption = menu_.CameraCaption(currentCamera_);
    // The item stays usable, so the user can try the camera again once it is back.
    currentCamera_ = -1;
    feedback_.ShowState();
    feedback_.ClearSnapshot();
    SaveSettings();
    // Brackets the message box, so returningCamera_ can tell this message from other dialogs if
    // the devices change while it is open.
    returningCamera_.FailureMessageShown(true);
    feedback_.ShowMessage(messages::SelectedCameraFailed(caption, code, pane_.Failure()), true);
    returningCamera_.FailureMessageShown(false);
}

void WindowCameras::GraphFailed(int code) {
    // The failure is still read after this stop, so a CameraPane must keep it through StopCamera.
    pane_.StopCamera();
    feedback_.ShowState();
    if (currentCamera_ < 0) return;
    // Must come before ReportCameraFailure, which resets the index the caption is looked up with.
    // Without deviceWatch_ there is no device list to compare and no later call to notice the
    // return.
    if (pane_.Failure().cause == QuartzTypeLib::FailureCause::NotConnected && deviceWatch_)
        returningCamera_.Unplugged(menu_.CameraCaption(currentCamera_), ListedDevices().size());
    ReportCameraFailure(code);
}

void WindowCameras::WatchForReturningCameras() {
    // Without the helper's enumeration a returning camera simply is not noticed.
    try {
        deviceWatch_ = Helper::CreateDeviceEnumerator();
    } catch (const std::exception& failure) {
        // deviceWatch_ stays null, which GraphFailed and DevicesChanged test before they list
        // devices.
        kCameraLog.Warning("returning cameras are not watched: %s", failure.what());
        return;
    }
    // The enumerator is this object's: its calls end with it.
    deviceWatch_->WatchCategory(Helper::kVideoInputDeviceCategory,
                                [this] { toolkit::GuardHandler([this] { DevicesChanged(); }); });
}

// Needs deviceWatch_ to be set; both callers check it.
std::vector<std::string> WindowCameras::ListedDevices() {
    std::vector<std::string> names;
    for (const auto& device :
         deviceWatch_->EnumerateCategory(Helper::kVideoInputDeviceCategory)->Items())
        names.push_back(device->DeviceName());
    return names;
}

void WindowCameras::DevicesChanged() {
    if (!returningCamera_.Waiting() || !deviceWatch_) return;
    const ReturningCamera::Decision decision = returningCamera_.DevicesListed(
        ListedDevices(), currentCamera_ >= 0, feedback_.DialogOpen());
    using Kind = ReturningCamera::Decision::Kind;
    if (decision.kind == Kind::LookAgainLater) feedback_.LookAgainLater();
    if (decision.kind != Kind::Restart) return;
    // The decision gives a name, which is looked up in the present list: C in A, B, C is at 2, so
    // StartChoice gets 2.
    const std::vector<std::string> names = cameras_.Names();
    const auto listed = std::find(names.begin(), names.end(), decision.camera);
    if (listed == names.end()) return;  // no longer in the list
    kCameraLog.Info("the camera is back: %s", decision.camera.c_str());
    // As the user would choose it: checked in the menu, remembered in Settings.txt.
    StartChoice(static_cast<std::int16_t>(listed - names.begin()));
}

}  // namespace app
