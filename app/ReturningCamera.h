// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides when a camera that was unplugged while it ran starts again by itself: once its name is
// listed again and a device has come back, unless the user started a camera or removed the list
// meanwhile. Nothing starts under the camera-failure message or another open dialog: the
// decision then is to look again later. The window feeds it the events and acts on its
// decisions; it lists no devices and holds no timer itself. GUI thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace app {

class ReturningCamera {
public:
    struct Decision {
        enum class Kind { Nothing, LookAgainLater, Restart };
        Kind kind = Kind::Nothing;
        // The camera's caption, for Restart.
        std::string camera;
    };

    // The running camera `caption` was unplugged; `devicesListed` devices are listed now.
    void Unplugged(const std::string& caption, std::size_t devicesListed);
    // The user started a camera or removed the list: the unplugged one is not waited for.
    void Forget();
    // The camera-failure message opens (true) or closes (false).
    void FailureMessageShown(bool open) { failureMessageOpen_ = open; }

    // True while an unplugged camera is waited for.
    bool Waiting() const { return !camera_.empty(); }

    // The device names listed now, after the list changed or when a look again is due.
    // `cameraRuns`: the window runs a camera; `dialogOpen`: a dialog is open. A Restart is
    // decided once: the camera is not waited for afterwards.
    Decision DevicesListed(const std::vector<std::string>& listed, bool cameraRuns,
                           bool dialogOpen);

private:
    // Empty when no camera is waited for.
    std::string camera_;
    // The fewest devices listed since the unplug: one more means a device came back.
    std::size_t fewestDevices_ = 0;
    bool failureMessageOpen_ = false;
};

}  // namespace app
