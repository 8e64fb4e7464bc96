// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "camera/AutomaticControls.h"

namespace camera {

namespace {

// V4L2's exposure menu (enum v4l2_exposure_auto_type): kernel ABI, the same for every driver.
constexpr int kExposureAuto = 0;
constexpr int kExposureAperturePriority = 3;

}  // namespace

bool MovesOnItsOwn(AutomaticControl control, int mode) {
    switch (control) {
        case AutomaticControl::ExposureTime:
            return mode == kExposureAuto || mode == kExposureAperturePriority;
        case AutomaticControl::WhiteBalance:
        case AutomaticControl::Gain:
            return mode != 0;
    }
    return false;
}

}  // namespace camera
