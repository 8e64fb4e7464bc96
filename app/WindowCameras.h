// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's cameras, as a core object beside the window: the list (the "Start camera" items),
// the running camera, the "Configure capture properties on start" option, a switch or a snapshot
// in progress, the camera that returns after an unplug, and Settings.txt that remembers them.
// The menu's commands act here; the window only shows the state (ShowWindowState) and drives it.
// It is no widget: the window gives it the preview pane and what the user sees through two small
// interfaces. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CameraMenuItems.h"
#include "app/CameraMenu.h"
#include "app/ReturningCamera.h"
#include "app/SettingsFile.h"
#include "app/WindowState.h"
#include "platform/helper/Helper.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace app {

// The preview pane as the cameras' state uses it (DSPreview in the window).
class CameraPane {
public:
    virtual ~CameraPane() = default;
    virtual bool StartCamera(const std::string& name) = 0;
    virtual void StopCamera() = 0;
    // A graph exists; it runs (its state is State_Running).
    virtual bool HasGraph() = 0;
    virtual bool Runs() = 0;
    virtual std::int16_t Error() = 0;
    virtual const QuartzTypeLib::GraphFailure& Failure() = 0;
};

// What the user sees of the state, done by the window.
class CameraFeedback {
public:
    virtual ~CameraFeedback() = default;
    // The state changed: show it (check marks, usable items and buttons).
    virtual void ShowState() = 0;
    virtual void ClearSnapshot() = 0;
    // A message box; `information` gives it the information icon.
    virtual void ShowMessage(const std::string& text, bool information) = 0;
    // Before a message that must be seen first: the window on screen.
    virtual void ShowWindow() = 0;
    // Whether a dialog is open now (nothing starts under it).
    virtual bool DialogOpen() = 0;
    // Asks for DevicesChanged again in a moment.
    virtual void LookAgainLater() = 0;
};

class WindowCameras {
public:
    WindowCameras(CameraMenu& menu, CameraPane& pane, CameraFeedback& feedback);

    // Reads Settings.txt (telling what is wrong with a damaged one), starts watching for
    // returning cameras, then starts the remembered camera.
    void Load();

    const CameraMenuItems& Cameras() const { return cameras_; }
    // Index of the running camera's item, -1 when none runs.
    std::int16_t CurrentCamera() const { return currentCamera_; }
    // The running camera's caption, empty when none runs.
    std::string CurrentCaption() const;
    bool IsCameraInMenu(const std::string& name) const { return cameras_.IsCameraInMenu(name); }
    // The facts the window shows.
    WindowState State();

    // A snapshot is being taken (true) or is done (false).
    void SetSnapping(bool snapping);
    bool Snapping() const { return snapping_; }

    // The menu's commands.
    void ToggleConfigPin();
    bool ConfigPin() const { return configPin_; }
    // The add dialog chose `name` (not yet in the list, no quote in it): it starts and joins
    // the list, or the camera that ran before starts again.
    void AddCamera(const std::string& name);
    void StartChoice(std::int16_t index);
    void Stop();
    void RemoveList();

    // The preview's graph failed after its start.
    void GraphFailed(int code);
    // The system's cameras changed, or a look again is due: a camera unplugged while it ran
    // starts again once it is back.
    void DevicesChanged();

private:
    void SaveSettings();
    void RestartAfterFailedStart(const std::string& name);
    void ReportCameraFailure(std::int32_t code);
    void WatchForReturningCameras();
    std::vector<std::string> ListedDevices();

    CameraMenu& menu_;
    CameraPane& pane_;
    CameraFeedback& feedback_;
    CameraMenuItems cameras_;
    std::int16_t currentCamera_ = -1;
    bool configPin_ = false;
    bool snapping_ = false;
    bool stoppedForSwitch_ = false;
    SettingsFile settings_;
    std::shared_ptr<Helper::DeviceEnumerator> deviceWatch_;
    ReturningCamera returningCamera_;
};

}  // namespace app
