// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How long before a shot's time a stopped camera is started, as a table of measured starts and
// intervals.
#include <gtest/gtest.h>

#include "series/WarmUp.h"

namespace {

using series::kMinute;
using series::kSecond;
using series::Millis;

TEST(WarmUp, TheLastStartAndAMarginWithinHalfTheIntervalAndTheLongest) {
    const struct {
        Millis measured, interval, lead;
    } cases[] = {
        {0, kMinute, 250},                        // nothing measured yet: the least
        {-40, kMinute, 250},                      // a clock that stepped back counts as nothing
        {300, kMinute, 550},                      // a quick camera: the least margin
        {2 * kSecond, kMinute, 2500},             // a quarter more
        {10 * kSecond, kMinute, 12500},           // a slow camera's exposure
        {40 * kSecond, kMinute, 15 * kSecond},    // never more than the longest
        {20 * kSecond, 30 * kSecond, 15 * kSecond},  // never more than half the interval
        {5 * kSecond, 8 * kSecond, 4 * kSecond},
    };
    for (const auto& c : cases)
        EXPECT_EQ(series::WarmUpLead(c.measured, c.interval), c.lead)
            << c.measured << " ms measured, every " << c.interval << " ms";
}

}  // namespace
