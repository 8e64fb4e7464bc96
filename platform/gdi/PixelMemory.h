// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pixel memory of DIB sections. A snapshot makes a frame-sized section each time and drops
// the one before: the last blocks freed are kept for the next section of the same size, so its
// pages are not mapped, faulted in and unmapped again for every snapshot. Any thread.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

struct PixelMemoryReturn {
    std::size_t bytes;
    void operator()(std::uint8_t* memory) const;
};
using PixelMemory = std::unique_ptr<std::uint8_t, PixelMemoryReturn>;

enum class Fill { Zeroed, AsLeft };
// `bytes` of memory, or null when there is none. AsLeft skips zeroing a block kept from an
// earlier section (it holds that section's pixels), for memory its user writes whole.
PixelMemory AllocatePixelMemory(std::size_t bytes, Fill fill = Fill::Zeroed);

}  // namespace gdi
