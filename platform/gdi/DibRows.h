// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading a DIB section's rows as 32-bit B, G, R, X pixels whatever its format, for the JPEG
// encoder and for drawing.

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace gdi {

// True when RowToBgrx can read this DIB section (BI_RGB or BI_BITFIELDS).
bool HasReadableRows(const DibSectionInfo& dib);

// Writes row `row` (in memory order: the bottom row first unless biHeight < 0) as biWidth
// pixels of 4 bytes (blue, green, red, 0xFF) to `out`. False, writing nothing, when the format
// is not readable or the row is outside the image. Colour indices past the table read as black.
bool RowToBgrx(const DibSectionInfo& dib, std::int32_t row, std::uint8_t* out);

}  // namespace gdi
