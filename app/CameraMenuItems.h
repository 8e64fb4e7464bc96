// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The user's cameras as the items of the "Start camera" submenu. Item 0 always exists; while the
// list holds no camera it is the placeholder "no cameras" (disabled, not checked). Whether the
// list holds cameras is tracked here rather than read from item 0's caption, so that a camera
// really named "no cameras" is kept like any other. Names are compared exactly, letter case
// included. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "app/CameraMenu.h"

namespace app {

class CameraMenuItems {
public:
    explicit CameraMenuItems(CameraMenu& menu) : menu_(menu) {}

    bool HoldsCameras() const { return holdsCameras_; }
    // The camera names, item 0 first; empty while only the placeholder is there.
    std::vector<std::string> Names() const;

    // Puts a camera into item 0 when the list is empty, else into a new item at the end; sets
    // only the caption. Returns the item's index.
    std::int16_t Append(const std::string& name);
    // Item 0 back to the placeholder, then the other items removed from the highest down.
    void Clear();

    // True when `name` is one of the camera items.
    bool IsCameraInMenu(const std::string& name) const;

private:
    CameraMenu& menu_;
    bool holdsCameras_ = false;
};

}  // namespace app
