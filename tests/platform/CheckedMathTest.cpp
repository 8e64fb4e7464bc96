// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <limits>

#include "platform/toolkit/CheckedMath.h"

using toolkit::PlatformError;

// Pins the rounding and overflow rules of the checked arithmetic. A half goes to the even
// neighbour, so 241.5 and 242.5 both give 242, and a result outside its integer type is thrown as
// a PlatformError that carries kOverflow.
TEST(CheckedMath, RoundsHalvesToEven) {
    struct Case {
        double value;
        std::int32_t rounded;
    };
    for (Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2},
                   Case{241.5, 242}, Case{242.5, 242}, Case{320.4999, 320}}) {
        EXPECT_EQ(toolkit::RoundToInt32(c.value), c.rounded) << c.value;
    }
}

TEST(CheckedMath, OverflowRaisesErrorSixInsteadOfWrapping) {
    constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMax16 = std::numeric_limits<std::int16_t>::max();
    // Other exception types pass through this handler and fail the test as uncaught ones.
    auto expectOverflow = [](auto&& operation) {
        try {
            operation();
            ADD_FAILURE() << "no overflow raised";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.Number(), toolkit::kOverflow);
        }
    };
    expectOverflow([&] { toolkit::Add32(kMax32, 1); });
    expectOverflow([&] { toolkit::Mul32(65536, 32768); });
    expectOverflow([&] { toolkit::Add16(kMax16, 1); });
    expectOverflow([&] { toolkit::RoundToInt32(3e9); });
    // This product is -2147483648, which just fits, while the positive one above is one past the
    // largest value.
    EXPECT_EQ(toolkit::Mul32(-65536, 32768), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(toolkit::Add16(kMax16 - 1, 1), kMax16);
}
