// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowState.h"

namespace app {

bool ShowWindowState(CameraMenu& menu, const WindowState& state) {
    const bool holdsCameras = state.cameras.HoldsCameras();
    const std::int16_t running = state.cameraRuns ? state.currentCamera : std::int16_t{-1};
    // While the list is empty item 0 is the placeholder, which is never usable.
    for (std::int16_t i = 0; i <= menu.HighestIndex(); ++i) {
        menu.SetCameraChecked(i, i == running);
        menu.SetCameraEnabled(i, holdsCameras && i != running);
    }
    menu.SetChecked(MenuItem::ConfigPin, state.configPin);
    menu.SetEnabled(MenuItem::ConfigFilter, running >= 0);
    menu.SetEnabled(MenuItem::Stop, running >= 0);
    menu.SetEnabled(MenuItem::AddNew, true);
    menu.SetEnabled(MenuItem::Remove, holdsCameras);
    return !state.snapping && (running >= 0 || state.stoppedForSwitch);
}

}  // namespace app
