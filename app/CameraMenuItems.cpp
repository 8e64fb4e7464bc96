// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CameraMenuItems.h"

#include "platform/toolkit/CheckedMath.h"

namespace app {

std::vector<std::string> CameraMenuItems::Names() const {
    std::vector<std::string> names;
    if (!holdsCameras_) return names;
    const std::int16_t highest = menu_.HighestIndex();
    for (std::int16_t i = 0; i <= highest; ++i) names.push_back(menu_.CameraCaption(i));
    return names;
}

std::int16_t CameraMenuItems::Append(const std::string& name) {
    std::int16_t index = 0;
    if (holdsCameras_) {
        index = toolkit::Add16(menu_.HighestIndex(), 1);
        menu_.AddCameraItem(index);
    }
    menu_.SetCameraCaption(index, name);
    holdsCameras_ = true;
    return index;
}

void CameraMenuItems::Clear() {
    menu_.SetCameraCaption(0, kPlaceholderCaption);
    menu_.SetCameraEnabled(0, false);
    menu_.SetCameraChecked(0, false);
    for (std::int16_t i = menu_.HighestIndex(); i >= 1; --i) menu_.RemoveCameraItem(i);
    holdsCameras_ = false;
}

bool CameraMenuItems::IsCameraInMenu(const std::string& name) const {
    // Every camera item counts, whether or not a camera runs: a camera added while none runs
    // must not appear twice.
    if (!holdsCameras_) return false;
    const std::int16_t highest = menu_.HighestIndex();
    for (std::int16_t i = 0; i <= highest; ++i)
        if (menu_.CameraCaption(i) == name) return true;
    return false;
}

}  // namespace app
