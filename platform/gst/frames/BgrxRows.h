// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The picture geometry the frame path shares: a size in pixels, and rows of 32-bit B, G, R, X
// pixels that a converter or decoder writes into. Plain values; the rows are borrowed.

#include <cstddef>
#include <cstdint>

namespace gstplatform {

struct PixelSize {
    int width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Where rows go: row y at `firstRow + y * stride` (a negative stride writes bottom-up).
struct BgrxRows {
    std::uint8_t* firstRow;
    std::ptrdiff_t stride;
    PixelSize size;
};

}  // namespace gstplatform
