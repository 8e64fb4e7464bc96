// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A small camera frame whose left half is red and right half blue: a snapshot of it shows
// whether the picture was mirrored, cropped or scaled on its way.

#include <cstdint>

namespace apptest {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
constexpr std::int32_t kFrameWidth = 64, kFrameHeight = 48;

// The colour (0x00RRGGBB) at (x, y).
inline std::uint32_t HalfAndHalf(std::int32_t x, std::int32_t) {
    return x < kFrameWidth / 2 ? kRed : kBlue;
}

}  // namespace apptest
