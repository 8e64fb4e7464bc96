// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a camera that reports ranges offers: the common sizes inside a size range, on its steps;
// from a rate range its top (when real: 240 fps at most) and the common rates inside, each once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/FormatRanges.h"

namespace {

using camera::FrameRate;
using camera::FrameSize;
using camera::IntRange;

// Joins the sizes in the order they were returned, so one string comparison checks content, order
// and duplicates together. An empty list gives an empty string.
std::string Text(const std::vector<FrameSize>& sizes) {
    std::string text;
    for (const FrameSize& s : sizes)
        text +=
            (text.empty() ? "" : " ") + std::to_string(s.width) + "x" + std::to_string(s.height);
    return text;
}

// The fractions are written as they stand, not reduced, so the text shows which of two equal rates
// was kept: 60/2 and 30/1 read differently.
std::string Text(const std::vector<FrameRate>& rates) {
    std::string text;
    for (const FrameRate& r : rates)
        text += (text.empty() ? "" : " ") + std::to_string(r.numerator) + "/" +
                std::to_string(r.denominator);
    return text;
}

TEST(FormatRanges, ASizeRangeOffersTheCommonSizesInsideIt) {
    struct Case {
        const char* what;
        // Each range is minimum, maximum, step, and steps count from the minimum. Widths {160,
        // 1920, 100} allow 160, 260, 360 and so on; 320 lies 160 above the minimum, which is no
        // multiple of 100, so 320x240 is refused.
        IntRange widths, heights;
        const char* sizes;
    };
    const Case cases[] = {
        {"a webcam's whole range",
         {1, 4096, 1},
         {1, 2160, 1},
         "160x120 320x240 640x480 800x600 1024x768 1280x720 1280x960 1920x1080"},
        {"both ends count", {320, 640, 1}, {240, 480, 1}, "320x240 640x480"},
        {"a width that fits needs a height that fits",
         {300, 1300, 1},
         {200, 500, 1},
         "320x240 640x480"},
        {"only sizes on the steps",
         {160, 1920, 16},
         {120, 1080, 8},
         "160x120 320x240 640x480 800x600 1024x768 1280x720 1280x960 1920x1080"},
        {"a step that skips 1280", {160, 1920, 100}, {120, 1080, 1}, "160x120"},
        {"one width, a range of heights", {1280, 1280, 1}, {1, 1080, 1}, "1280x720 1280x960"},
        {"nothing common inside", {100, 150, 1}, {100, 110, 1}, ""},
        {"a step of zero is a step of one", {640, 800, 0}, {480, 600, 0}, "640x480 800x600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A size needs both its sides to fit. With widths 300 to 1300 and heights 200 to 500,
        // 800x600 passes on width but fails on height, which leaves 320x240 and 640x480.
        EXPECT_EQ(Text(camera::SizesInRange(c.widths, c.heights)), c.sizes);
    }
}

TEST(FormatRanges, ARateRangeOffersItsRealTopAndTheCommonRatesInside) {
    struct Case {
        const char* what;
        FrameRate low, high;
        const char* rates;
    };
    // Rates are compared by value. In {10, 1} to {60, 2} the top equals 30, so 30/1 is not added
    // again, while 30000/1001 is just under 30 and shuts 30/1 out. A top above 240 is dropped, but
    // the common rates below it are still offered.
    const Case cases[] = {
        {"top first, then the common rates", {20, 1}, {30, 1}, "30/1 20/1 25/1"},
        {"a top that is a common rate comes once",
         {5, 1},
         {60, 1},
         "60/1 5/1 10/1 15/1 20/1 25/1 30/1"},
        {"NTSC's top is not 30", {15, 1}, {30000, 1001}, "30000/1001 15/1 20/1 25/1"},
        {"240 fps is real", {120, 1}, {240, 1}, "240/1"},
        {"above 240 fps is no rate anybody can choose",
         {0, 1},
         {241, 1},
         "5/1 10/1 15/1 20/1 25/1 30/1 60/1"},
        {"a camera that lists no intervals",
         {0, 1},
         {2147483647, 1},
         "5/1 10/1 15/1 20/1 25/1 30/1 60/1"},
        {"a range below every common rate", {1, 2}, {3, 1}, "3/1"},
        {"equal fractions are one rate", {10, 1}, {60, 2}, "60/2 10/1 15/1 20/1 25/1"},
        {"no rate at all", {0, 1}, {0, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order is part of the result: the top comes first when it is kept, then the common
        // rates from low to high, with the low end included.
        EXPECT_EQ(Text(camera::RatesInRange(c.low, c.high)), c.rates);
    }
}

}  // namespace
