// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A colour control whose source names no default shows the middle of its range.
#include <gtest/gtest.h>

#include <climits>

#include "camera/ControlDefaults.h"

namespace {

TEST(ControlDefaults, AColourControlDefaultsToTheMiddleOfItsRange) {
    struct Case {
        const char* what;
        int minimum, maximum, centre;
    };
    const Case cases[] = {
        {"a signed range (brightness)", -64, 64, 0},
        {"from zero (contrast)", 0, 64, 32},
        {"an odd span rounds down", 0, 255, 127},
        {"videobalance's hue", -1000, 1000, 0},
        {"a range of two", 1, 2, 1},
        {"a negative odd span rounds towards the minimum", -3, 0, -2},
        {"one value", 5, 5, 5},
        {"the widest range does not overflow", INT_MIN, INT_MAX, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::CentredDefault(c.minimum, c.maximum), c.centre);
    }
}

}  // namespace
