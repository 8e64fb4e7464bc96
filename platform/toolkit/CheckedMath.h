// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Arithmetic on 16-bit and 32-bit signed integers that raises error 6 (overflow) instead of
// wrapping, and the rounding of lengths to whole pixels (nearest, halves to even).

#include <cmath>
#include <cstdint>

#include "platform/toolkit/PlatformError.h"

namespace toolkit {

[[noreturn]] inline void RaiseOverflow(const char* source) {
    throw PlatformError(kOverflow, source, "Overflow");
}

inline std::int32_t Add32(std::int32_t a, std::int32_t b, const char* source = "Stillframe") {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) RaiseOverflow(source);
    return r;
}

inline std::int32_t Mul32(std::int32_t a, std::int32_t b, const char* source = "Stillframe") {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) RaiseOverflow(source);
    return r;
}

inline std::int16_t Add16(std::int16_t a, std::int16_t b, const char* source = "Stillframe") {
    std::int16_t r;
    if (__builtin_add_overflow(a, b, &r)) RaiseOverflow(source);
    return r;
}

// Nearest whole number, halves to even (lrint under the default rounding mode).
inline std::int32_t RoundToInt32(double value, const char* source = "Stillframe") {
    if (!(value >= -2147483648.5 && value < 2147483647.5)) RaiseOverflow(source);
    return static_cast<std::int32_t>(std::lrint(value));
}

}  // namespace toolkit
