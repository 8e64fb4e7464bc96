// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdi/DibRows.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace gdi {

namespace {

// One colour channel of a masked pixel, scaled to 8 bits.
struct Channel {
    // A zero mask is handled apart: countr_zero would give 32, and shifting a 32-bit value that
    // far is undefined. Since max is computed from shift, the fields must stay declared in this
    // order.
    explicit Channel(std::uint32_t mask)
        : mask(mask), shift(mask ? std::countr_zero(mask) : 0), max(mask ? mask >> shift : 0) {}
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (max == 0) return 0;
        std::uint32_t value = (pixel & mask) >> shift;
        // Scales to 0..255, rounded to nearest: a 5-bit value 16 gives (16 * 255 + 15) / 31 = 132.
        // The product is 64-bit because a wide mask's value times 255 overflows 32 bits.
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + max / 2) / max);
    }
    std::uint32_t mask;
    int shift;
    std::uint32_t max;
};

void Put(std::uint8_t* out, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    out[0] = blue;
    out[1] = green;
    out[2] = red;
    out[3] = 0xFF;
}

void PutIndex(const DibSectionInfo& dib, std::uint32_t index, std::uint8_t* out) {
    // The table can be shorter than the pixel's range: with 8 bits and biClrUsed 16, indices 16 to
    // 255 have no entry.
    if (index < static_cast<std::uint32_t>(dib.colorCount)) {
        const RGBQUAD& color = dib.colors[index];
        Put(out, color.rgbBlue, color.rgbGreen, color.rgbRed);
    } else {
        Put(out, 0, 0, 0);
    }
}

}  // namespace

bool HasReadableRows(const DibSectionInfo& dib) {
    return (dib.header.biCompression == BI_RGB || dib.header.biCompression == BI_BITFIELDS) &&
           dib.stride > 0 && dib.bits != nullptr;
}

bool RowToBgrx(const DibSectionInfo& dib, std::int32_t row, std::uint8_t* out) {
    std::int32_t rows = std::abs(dib.header.biHeight);
    if (!HasReadableRows(dib) || row < 0 || row >= rows) return false;
    const std::uint8_t* in = dib.bits + static_cast<std::size_t>(row) * dib.stride;
    const std::int32_t width = dib.header.biWidth;
    const int bits = dib.header.biBitCount;

    if (bits <= 8) {
        const int perByte = 8 / bits;
        const std::uint32_t valueMask = (1u << bits) - 1;
        for (std::int32_t x = 0; x < width; ++x, out += 4) {
            // With 4 bits per pixel, x = 3 lies in byte 1 and gets shift 8 - 4 * 2 = 0, the low
            // half.
            int shift = 8 - bits * (x % perByte + 1);  // leftmost pixel in the high bits
            PutIndex(dib, (in[x / perByte] >> shift) & valueMask, out);
        }
        return true;
    }
    if (bits == 24) {
        for (std::int32_t x = 0; x < width; ++x, in += 3, out += 4) Put(out, in[0], in[1], in[2]);
        return true;
    }
    // These masks already put blue, green and red in bytes 0 to 2, so no scaling is needed; the
    // fourth byte is dropped.
    if (bits == 32 && dib.redMask == 0xFF0000 && dib.greenMask == 0xFF00 && dib.blueMask == 0xFF) {
        for (std::int32_t x = 0; x < width; ++x, in += 4, out += 4) Put(out, in[0], in[1], in[2]);
        return true;
    }
    const Channel red(dib.redMask), green(dib.greenMask), blue(dib.blueMask);
    const int bytes = bits / 8;
    for (std::int32_t x = 0; x < width; ++x, in += bytes, out += 4) {
        std::uint32_t pixel = 0;
        // A 16-bit pixel fills only the low two bytes, so the value must be zeroed first.
        std::memcpy(&pixel, in, bytes);  // little endian, as the format is
        Put(out, blue(pixel), green(pixel), red(pixel));
    }
    return true;
}

}  // namespace gdi
