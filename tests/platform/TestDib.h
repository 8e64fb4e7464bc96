// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Building DIB sections for the platform tests: a BITMAPINFO block as CreateDIBSection reads it,
// and a DIB section filled with given rows.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace testdib {

inline gdi::BITMAPINFOHEADER Header(std::int32_t width, std::int32_t height, std::int16_t bits,
                                    std::uint32_t compression = gdi::BI_RGB,
                                    std::uint32_t colorsUsed = 0) {
    gdi::BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = compression;
    header.biClrUsed = colorsUsed;
    return header;
}

// The header followed by `after` (colour masks or RGBQUAD entries as 0x00RRGGBB).
inline std::vector<std::uint8_t> BitmapInfo(const gdi::BITMAPINFOHEADER& header,
                                            const std::vector<std::uint32_t>& after = {}) {
    std::vector<std::uint8_t> info(sizeof header + after.size() * 4);
    std::memcpy(info.data(), &header, sizeof header);
    if (!after.empty()) std::memcpy(info.data() + sizeof header, after.data(), after.size() * 4);
    return info;
}

// A DIB section whose pixel memory starts with `pixels` (rows in memory order, padded).
inline gdi::HBITMAP MakeDib(const gdi::BITMAPINFOHEADER& header,
                            const std::vector<std::uint32_t>& after,
                            const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> info = BitmapInfo(header, after);
    void* bits = nullptr;
    gdi::HBITMAP dib =
        gdi::CreateDIBSection(0, info.data(), gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && !pixels.empty()) std::memcpy(bits, pixels.data(), pixels.size());
    return dib;
}

}  // namespace testdib
