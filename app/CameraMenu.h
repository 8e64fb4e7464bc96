// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The operations of the "Cameras" menu that the camera-list logic needs, so that the logic runs
// against the window's real menu and against a test double alike. Camera items form a control
// array: indices 0 to HighestIndex() without gaps, and item 0 always exists. GUI thread only.

#include <cstdint>
#include <string>

namespace app {

// The fixed items whose check mark or enabled state the commands change.
enum class MenuItem {
    ConfigPin,     // "Configure capture properties on start" (check item)
    ConfigFilter,  // "Configure camera properties..."
    Stop,          // "Stop camera"
    AddNew,        // "Add new camera..."
    Remove,        // "Remove camera list"
};

// The caption of camera item 0 while the list holds no camera, as the menu is designed.
constexpr const char* kPlaceholderCaption = "no cameras";

// Raised (as toolkit::PlatformError) when an index names no camera item.
constexpr std::int32_t kNoSuchMenuItem = 340;

class CameraMenu {
public:
    virtual ~CameraMenu() = default;

    virtual std::int16_t HighestIndex() const = 0;
    // Adds a new camera item at `index`, which must be HighestIndex() + 1: empty caption,
    // enabled, not checked.
    virtual void AddCameraItem(std::int16_t index) = 0;
    // Removes the camera item at `index`, which must be HighestIndex() and above 0.
    virtual void RemoveCameraItem(std::int16_t index) = 0;

    virtual std::string CameraCaption(std::int16_t index) const = 0;
    virtual void SetCameraCaption(std::int16_t index, const std::string& caption) = 0;
    virtual bool CameraChecked(std::int16_t index) const = 0;
    virtual void SetCameraChecked(std::int16_t index, bool checked) = 0;
    virtual bool CameraEnabled(std::int16_t index) const = 0;
    virtual void SetCameraEnabled(std::int16_t index, bool enabled) = 0;

    virtual bool Checked(MenuItem item) const = 0;
    virtual void SetChecked(MenuItem item, bool checked) = 0;
    virtual bool Enabled(MenuItem item) const = 0;
    virtual void SetEnabled(MenuItem item, bool enabled) = 0;
};

}  // namespace app
