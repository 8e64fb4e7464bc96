// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides which discrete formats a camera that reports ranges offers: from a range of sizes, the
// common sizes inside it (160 x 120 up to 1920 x 1080); from a range of frame rates, its top
// rate when a camera can really reach it (240 fps at most) and the common rates inside it. Pure,
// any thread.

#include <vector>

namespace camera {

// low..high in steps of `step` (a single value: low == high).
struct IntRange {
    int low = 0;
    int high = 0;
    int step = 1;
};

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};

struct FrameRate {
    int numerator = 0;
    int denominator = 1;
    bool operator==(const FrameRate&) const = default;
};

// No webcam streams faster. A camera that lists no frame intervals is reported with the range
// 0..2147483647 fps; its top is no rate anybody can choose.
inline constexpr double kHighestRealRate = 240.0;

// The common sizes whose width and height lie in the ranges, on their steps, in the order
// 160 x 120, 320 x 240, 640 x 480, 800 x 600, 1024 x 768, 1280 x 720, 1280 x 960, 1920 x 1080.
std::vector<FrameSize> SizesInRange(IntRange widths, IntRange heights);

// The rates offered from low..high: the top rate when it is a positive fraction of at most
// kHighestRealRate, then the common rates 5, 10, 15, 20, 25, 30 and 60 fps inside the range;
// each rate once (equal fractions are one rate).
std::vector<FrameRate> RatesInRange(FrameRate low, FrameRate high);

}  // namespace camera
