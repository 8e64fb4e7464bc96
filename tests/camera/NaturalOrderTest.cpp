// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Text ordered as people count: ports in bus paths and numbers in picture names read as numbers,
// leading zeros either ignored (the cameras' bus paths) or ordering names equal by value (a
// film's pictures, whose order must be the same every time).
#include <gtest/gtest.h>

#include "camera/NaturalOrder.h"

namespace {

using camera::LeadingZeros;

TEST(NaturalLess, CountsRunsOfDigitsAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool less;            // leading zeros ignored
        bool lessFewerFirst;  // fewer leading zeros first
    };
    const Case cases[] = {
        {"usb-0:2", "usb-0:10", true, true},
        {"usb-0:10", "usb-0:2", false, false},
        {"usb-0:1.4", "usb-0:2", true, true},
        {"usb-0:02", "usb-0:10", true, true},  // leading zeros do not make a number larger
        {"usb-0:007", "usb-0:7", false, false},
        {"usb-0:7", "usb-0:007", false, true},
        {"usb-0:07", "usb-0:007", false, true},
        {"a", "b", true, true},
        {"B", "a", true, true},  // by byte value: upper case first
        {"1", "a", true, true},
        {"cam", "cam2", true, true},
        {"cam2", "cam", false, false},
        {"", "", false, false},
        {"", "0", true, true},
        {"0", "00", false, true},
        {"00", "0", false, false},
        {"x9y", "x10", true, true},
        // The first run that differs in value decides when zeros are ignored; the first run
        // that differs at all decides when they count.
        {"a01b1", "a1b2", true, false},
        {"a1b2", "a01b1", false, true},
        // Numbers longer than any integer type.
        {"n18446744073709551615", "n18446744073709551616", true, true},
        {"n99999999999999999999999", "n100000000000000000000000", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera::NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
        EXPECT_EQ(camera::NaturalLess(c.a, c.b, LeadingZeros::FewerFirst), c.lessFewerFirst)
            << c.a << " < " << c.b << " with fewer leading zeros first";
    }
}

TEST(NaturalLess, NothingComesBeforeItself) {
    for (const char* text : {"", "0", "007", "usb-0:1.4", "capture10a.jpg"}) {
        EXPECT_FALSE(camera::NaturalLess(text, text)) << text;
        EXPECT_FALSE(camera::NaturalLess(text, text, LeadingZeros::FewerFirst)) << text;
    }
}

}  // namespace
