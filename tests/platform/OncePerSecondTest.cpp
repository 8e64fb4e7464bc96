// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "platform/toolkit/OncePerSecond.h"

namespace {

using namespace std::chrono_literals;
using toolkit::OncePerSecond;

// Times are given, not waited for: a second counts from the last event let through, not from the
// last one asked about.
TEST(OncePerSecond, LetsTheFirstThroughThenOneASecond) {
    const OncePerSecond::Clock::time_point start{};  // the clock's epoch: no second has passed
    OncePerSecond limit;
    const struct {
        std::chrono::milliseconds at;
        bool due;
    } events[] = {{0ms, true},     {1ms, false},    {999ms, false}, {1000ms, true},
                  {1500ms, false}, {1999ms, false}, {3500ms, true}, {4499ms, false}};
    for (const auto& event : events)
        EXPECT_EQ(limit.Due(start + event.at), event.due) << event.at.count() << " ms";
}

}  // namespace
