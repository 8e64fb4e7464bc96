// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the main window shows about its cameras, derived in one place: the camera items' check
// marks and enabled states, the option's check mark, which fixed "Cameras" items can be used and
// whether the snapshot buttons can. Every command changes the facts below, then shows them
// through ShowWindowState; none enables or checks an item or a button by hand. GUI thread only.

#include <cstdint>

#include "app/CameraMenuItems.h"
#include "app/CameraMenu.h"

namespace app {

struct WindowState {
    const CameraMenuItems& cameras;
    // Index of the camera item the window started, -1 for none.
    std::int16_t currentCamera;
    // True while the preview holds a graph, i.e. a camera runs.
    bool cameraRuns;
    // "Configure capture properties on start".
    bool configPin;
    // True while Snap or Snap+Save takes its snapshot (Snap+Save's save dialog comes before).
    bool snapping;
    // True once the running camera has been stopped to start the one the user chose, until a
    // camera starts or the user adds a camera or removes the list. It outlasts a switch in which
    // the chosen camera fails and so does the restart of the one that ran before.
    bool stoppedForSwitch;
};

// Sets every check mark and enabled state of `menu` from `state`: the running camera's item is
// checked and cannot be chosen again, every other camera item can; "Configure camera
// properties..." and "Stop camera" need a running camera, "Remove camera list" a listed one,
// "Add new camera..." nothing.
// Returns whether the snapshot buttons can be used: not while a snapshot is taken; otherwise
// while a camera runs, and through a camera switch even when it ends with no camera (a snapshot
// then says that it failed).
bool ShowWindowState(CameraMenu& menu, const WindowState& state);

}  // namespace app
