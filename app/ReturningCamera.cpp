// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ReturningCamera.h"

#include <algorithm>

namespace app {

void ReturningCamera::Unplugged(const std::string& caption, std::size_t devicesListed) {
    camera_ = caption;
    fewestDevices_ = devicesListed;
}

void ReturningCamera::Forget() {
    camera_.clear();
}

ReturningCamera::Decision ReturningCamera::DevicesListed(const std::vector<std::string>& listed,
                                                         bool cameraRuns, bool dialogOpen) {
    if (camera_.empty()) return {};
    if (cameraRuns) {
        Forget();
        return {};
    }
    // While a camera is away its twin may carry its name ("USB Camera #2" is listed as "USB
    // Camera"): the camera is back once its name is listed and a device has come back.
    fewestDevices_ = std::min(fewestDevices_, listed.size());
    if (listed.size() <= fewestDevices_ ||
        std::find(listed.begin(), listed.end(), camera_) == listed.end())
        return {};
    if (failureMessageOpen_ || dialogOpen) return {Decision::Kind::LookAgainLater, {}};
    Decision restart{Decision::Kind::Restart, camera_};
    Forget();
    return restart;
}

}  // namespace app
