// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which automatic modes move a control on their own, and so hold a snapshot back while the
// picture settles.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include "camera/AutomaticControls.h"

namespace {

using camera::AutomaticControl;

TEST(AutomaticControls, OnlyTheModesThatMoveAControlCountAsAutomatic) {
    struct Case {
        const char* what;
        AutomaticControl control;
        int mode;
        bool moves;
    };
    // The exposure menu's values as the kernel defines them, so the table checks that ABI too.
    const Case cases[] = {
        {"full automatic exposure", AutomaticControl::ExposureTime, V4L2_EXPOSURE_AUTO, true},
        {"aperture priority", AutomaticControl::ExposureTime, V4L2_EXPOSURE_APERTURE_PRIORITY,
         true},
        {"manual exposure", AutomaticControl::ExposureTime, V4L2_EXPOSURE_MANUAL, false},
        {"shutter priority: the time is the user's", AutomaticControl::ExposureTime,
         V4L2_EXPOSURE_SHUTTER_PRIORITY, false},
        {"automatic white balance", AutomaticControl::WhiteBalance, 1, true},
        {"white balance set by hand", AutomaticControl::WhiteBalance, 0, false},
        {"automatic gain", AutomaticControl::Gain, 1, true},
        {"gain set by hand", AutomaticControl::Gain, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::MovesOnItsOwn(c.control, c.mode), c.moves);
    }
}

}  // namespace
