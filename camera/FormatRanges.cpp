// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Common sizes and rates inside a camera's ranges.
#include "camera/FormatRanges.h"

#include <algorithm>
#include <cstdint>

namespace camera {

namespace {

constexpr FrameSize kCommonSizes[] = {{160, 120},  {320, 240},  {640, 480},  {800, 600},
                                      {1024, 768}, {1280, 720}, {1280, 960}, {1920, 1080}};
constexpr int kCommonRates[] = {5, 10, 15, 20, 25, 30, 60};

bool Inside(int value, IntRange range) {
    // A step of zero or less counts as 1, which also keeps the remainder below from dividing by
    // zero.
    const int step = std::max(1, range.step);
    // Steps count from the low end, not from zero: in 10..1000 by 20, 650 fits and 640 does not.
    return value >= range.low && value <= range.high && (value - range.low) % step == 0;
}

double PerSecond(FrameRate rate) {
    return double(rate.numerator) / std::max(1, rate.denominator);
}

void Add(std::vector<FrameRate>& rates, FrameRate rate) {
    if (rate.numerator <= 0 || rate.denominator <= 0) return;
    // Cross products compare fractions exactly: 60/2 equals 30/1 (60 = 60), while 30000/1001 and
    // 30/1 differ (30000 against 30030) and both stay.
    for (const FrameRate& known : rates)
        if (std::int64_t(known.numerator) * rate.denominator ==
            std::int64_t(rate.numerator) * known.denominator)
            return;
    rates.push_back(rate);
}

}  // namespace

std::vector<FrameSize> SizesInRange(IntRange widths, IntRange heights) {
    std::vector<FrameSize> sizes;
    for (const FrameSize& size : kCommonSizes)
        if (Inside(size.width, widths) && Inside(size.height, heights)) sizes.push_back(size);
    return sizes;
}

std::vector<FrameRate> RatesInRange(FrameRate low, FrameRate high) {
    std::vector<FrameRate> rates;
    const double lowest = PerSecond(low), highest = PerSecond(high);
    // Added first, the top rate keeps the camera's own fraction, and an equal common rate is then
    // dropped. The result is therefore not sorted: 5/1 to 30000/1001 gives 30000/1001, 5, 10, 15,
    // 20, 25.
    if (highest <= kHighestRealRate) Add(rates, high);
    for (int rate : kCommonRates)
        if (rate >= lowest && rate <= highest) Add(rates, {rate, 1});
    return rates;
}

}  // namespace camera
