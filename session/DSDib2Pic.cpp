// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/DSDib2Pic.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace DSDib2Pic {

gdi::HDC ModuleState::MemoryDC = 0;
gdi::HGDIOBJ ModuleState::PreviousBitmap = 0;

namespace {

// 32-bit signed steps that report an overflow instead of wrapping: a header is outside input,
// so its overflow means "no picture", not an error for the caller.
std::optional<std::int32_t> Add(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}
std::optional<std::int32_t> Mul(std::int32_t a, std::int32_t b) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}

bool IsDibBitCount(std::int16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Where the pixels start (in 32-bit elements) and how many bytes they take, or nullopt when the
// header is out of range or does not fit the buffer.
struct PixelSpan {
    std::int32_t index;
    std::int32_t bytes;
};
std::optional<PixelSpan> LocatePixels(const gdi::BITMAPINFOHEADER& header,
                                      std::size_t bufferBytes) {
    auto size = static_cast<std::int32_t>(header.biSize);  // the fields are signed Longs
    auto colorsUsed = static_cast<std::int32_t>(header.biClrUsed);
    if (size < 40 || colorsUsed < 0 || header.biWidth <= 0 || header.biHeight == 0 ||
        !IsDibBitCount(header.biBitCount))
        return std::nullopt;

    // The colour table is counted by biClrUsed alone; BI_BITFIELDS masks are not counted.
    auto index = Add(size / 4, colorsUsed);
    if (!index) return std::nullopt;

    std::optional<std::int32_t> bytes;
    if (header.biCompression == gdi::BI_RGB || header.biCompression == gdi::BI_BITFIELDS) {
        // The row stride rounded up to whole 32-bit words, times the rows.
        auto bits = Mul(header.biBitCount, header.biWidth);
        auto padded = bits ? Add(*bits, 31) : std::nullopt;
        if (!padded || header.biHeight == INT32_MIN) return std::nullopt;
        bytes = Mul((*padded & ~31) / 8, std::abs(header.biHeight));
    } else {
        bytes = static_cast<std::int32_t>(header.biSizeImage);
    }
    if (!bytes || *bytes < 0) return std::nullopt;

    // The pixels, and what CreateDIBSection reads at the buffer's start, must lie inside it.
    std::size_t pixelEnd =
        std::size_t{4} * static_cast<std::uint32_t>(*index) + static_cast<std::uint32_t>(*bytes);
    std::size_t infoBytes = gdi::BitmapInfoBytes(header, gdi::DIB_RGB_COLORS);
    if (pixelEnd > bufferBytes || infoBytes == 0 || infoBytes > bufferBytes) return std::nullopt;
    return PixelSpan{*index, *bytes};
}

// A new DIB section holding the buffer's pixels, selected into MemoryDC (the bitmap selected
// before is kept in PreviousBitmap); 0 when none could be made. The pixels are copied, unless
// the buffer is the memory of `section`: the DIB section is then made on them in place.
gdi::HBITMAP PackedDibToDibSection(std::span<const std::int32_t> frameBuffer, gdi::HANDLE section,
                                   gdi::HDC& MemoryDC, gdi::HGDIOBJ& PreviousBitmap) {
    MemoryDC = gdi::CreateCompatibleDC(0);
    if (MemoryDC == 0) return 0;

    const std::size_t bufferBytes = frameBuffer.size() * sizeof(std::int32_t);
    gdi::BITMAPINFOHEADER header;
    if (bufferBytes < sizeof header) return 0;
    std::memcpy(&header, frameBuffer.data(), sizeof header);
    std::optional<PixelSpan> pixels = LocatePixels(header, bufferBytes);
    if (!pixels) return 0;

    // The colour table holds RGB values, never palette indices, so RGB usage is always right.
    void* bits = nullptr;
    const auto pixelOffset = std::uint32_t(4 * pixels->index);
    gdi::HBITMAP dib = gdi::CreateDIBSection(MemoryDC, frameBuffer.data(), gdi::DIB_RGB_COLORS,
                                             &bits, section, section ? pixelOffset : 0);
    if (dib == 0) return 0;
    gdi::DibSectionInfo info;
    if (!gdi::DescribeDibSection(dib, info) ||
        static_cast<std::size_t>(pixels->bytes) > info.size) {
        gdi::DeleteObject(dib);
        return 0;
    }
    if (!section) {
        gdi::GdiFlush();
        gdi::RtlMoveMemory(bits, frameBuffer.data() + pixels->index,
                           static_cast<std::size_t>(pixels->bytes));
    }
    PreviousBitmap = gdi::SelectObject(MemoryDC, dib);
    if (PreviousBitmap == 0) {
        gdi::DeleteObject(dib);
        return 0;
    }
    return dib;
}

// A picture that owns `bitmap`, or nullptr.
std::shared_ptr<ole::IPictureDisp> BitmapToPicture(gdi::HBITMAP bitmap, gdi::HPALETTE palette) {
    ole::PICTDESC desc{sizeof(ole::PICTDESC), ole::PICTYPE_BITMAP, bitmap, palette};
    std::shared_ptr<ole::IPictureDisp> picture;
    if (ole::OleCreatePictureIndirect(desc, ole::IID_IDispatch, true, picture) != ole::S_OK)
        return nullptr;
    return picture;
}

}  // namespace

std::shared_ptr<ole::IPictureDisp> PackedDibToPicture(
    const std::vector<std::int32_t>& frameBuffer) {
    return PackedDibToPicture(std::span<const std::int32_t>(frameBuffer), nullptr);
}

std::shared_ptr<ole::IPictureDisp> PackedDibToPicture(std::span<const std::int32_t> frameBuffer,
                                                      gdi::HANDLE section) {
    gdi::HDC& MemoryDC = ModuleState::MemoryDC;
    gdi::HGDIOBJ& PreviousBitmap = ModuleState::PreviousBitmap;
    std::shared_ptr<ole::IPictureDisp> picture;
    gdi::HBITMAP bitmap = PackedDibToDibSection(frameBuffer, section, MemoryDC, PreviousBitmap);
    if (bitmap != 0) {
        picture = BitmapToPicture(bitmap, 0);
        gdi::SelectObject(MemoryDC, PreviousBitmap);
        PreviousBitmap = 0;
        // Nothing took ownership of the section: delete it now that it is selected nowhere.
        if (!picture) gdi::DeleteObject(bitmap);
    }
    if (MemoryDC != 0) gdi::DeleteDC(MemoryDC);
    MemoryDC = 0;
    return picture;
}

}  // namespace DSDib2Pic
