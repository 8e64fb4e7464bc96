// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Memory device contexts and DIB sections behind handles of our own, and the block copy.
// Handles are checked and never reused within a run: a stale or unknown handle makes a call fail
// (0 / FALSE), never crash. A DIB section owns its pixel memory. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

using HDC = std::int32_t;
using HBITMAP = std::int32_t;
using HGDIOBJ = std::int32_t;
using HPALETTE = std::int32_t;
using BOOL = std::int32_t;
using HANDLE = void*;

constexpr std::uint32_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t DIB_PAL_COLORS = 1;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::int16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
struct RGBQUAD {
    std::uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Pixel memory that DIB sections are made on in place, as a file mapping of the paging file is on
// Windows: `bytes` bytes, or null when there is no memory for them. They are not cleared: a block
// kept from an earlier picture of the same size still holds it, so the caller writes what it
// reads (a snapshot's frame buffer is written whole, and clearing 8 MB first costs a millisecond).
HANDLE CreatePixelSection(std::size_t bytes);
// The section's memory, as MapViewOfFile maps it; null for a handle that names no open section.
void* SectionMemory(HANDLE section);
// Closes the handle. DIB sections made on the section keep its memory until they are deleted.
BOOL CloseHandle(HANDLE section);
struct SectionCloser {
    void operator()(HANDLE section) const { CloseHandle(section); }
};
using OwnedSection = std::unique_ptr<void, SectionCloser>;

// A new memory DC with the 1x1 stock bitmap selected; `dc` is 0 (the screen) or a memory DC.
HDC CreateCompatibleDC(HDC dc);
// `bitmapInfo` points at a BITMAPINFOHEADER followed by its colour table (BitmapInfoBytes of it
// are read). Supports DIB_RGB_COLORS; 1, 4, 8, 16, 24 and 32 bits per pixel with BI_RGB, 16
// and 32 with BI_BITFIELDS; any other compression is kept as biSizeImage opaque bytes. Without a
// section the pixel memory is new and starts zeroed. With one (from CreatePixelSection) the
// pixels are the section's bytes from `offset` on, as they are, not copied: `offset` is a
// multiple of 4 and the pixels must fit in the section.
HBITMAP CreateDIBSection(HDC dc, const void* bitmapInfo, std::uint32_t usage, void** bits,
                         HANDLE section, std::uint32_t offset);
BOOL GdiFlush();
// Selects a bitmap into a memory DC and returns the one selected before, or 0 on failure (a
// bitmap can be selected into one DC at a time).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteDC(HDC dc);
// Deletes a bitmap; FALSE while it is selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
void RtlMoveMemory(void* destination, const void* source, std::size_t bytes);

// How many bytes CreateDIBSection reads at `bitmapInfo` for this header (the header, the
// colour masks that follow a 40-byte header with BI_BITFIELDS, the colour table), or 0 when it
// would refuse the header.
std::size_t BitmapInfoBytes(const BITMAPINFOHEADER& header, std::uint32_t usage);

// Read access to a DIB section's pixels, as GetObject(DIBSECTION) gives it.
struct DibSectionInfo {
    BITMAPINFOHEADER header;  // as created, biSizeImage = `size`; biHeight < 0: top-down rows
    const RGBQUAD* colors;    // colour table, `colorCount` entries (may be null)
    int colorCount;
    const std::uint8_t* bits;  // first row in memory
    std::int32_t stride;       // bytes per row, a multiple of 4; 0 for an opaque compression
    std::size_t size;          // bytes of pixel memory
    // Channel masks for 16 and 32 bits per pixel (the BI_RGB defaults when not BI_BITFIELDS).
    std::uint32_t redMask, greenMask, blueMask;
};
bool DescribeDibSection(HBITMAP bitmap, DibSectionInfo& info);
// The same description, and a share of the pixel memory: it stays valid after DeleteObject
// until the last holder lets go. Null for an unknown handle.
std::shared_ptr<const DibSectionInfo> ShareDibSection(HBITMAP bitmap);

// How many DCs, bitmaps and open pixel sections exist now (for leak checks in soak runs and tests).
std::size_t LiveObjectCount();

}  // namespace gdi
