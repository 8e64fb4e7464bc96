#pragma once
// Memory device contexts and DIB sections behind handles of our own, and the block copy.
// Handles are checked: a stale or unknown handle makes a call fail (0 / FALSE), never crash.
// GUI thread only.

#include <cstddef>
#include <cstdint>

namespace gdi {

using HDC = std::int32_t;
using HBITMAP = std::int32_t;
using HGDIOBJ = std::int32_t;
using HPALETTE = std::int32_t;
using BOOL = std::int32_t;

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

HDC CreateCompatibleDC(HDC dc);
// `bitmapInfo` points at a BITMAPINFOHEADER followed by its colour table.
HBITMAP CreateDIBSection(HDC dc, const void* bitmapInfo, std::uint32_t usage, void** bits,
                         void* section, std::uint32_t offset);
BOOL GdiFlush();
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteDC(HDC dc);
BOOL DeleteObject(HGDIOBJ object);
void RtlMoveMemory(void* destination, const void* source, std::size_t bytes);

// Read access to a DIB section's pixels, as GetObject(DIBSECTION) gives it.
struct DibSectionInfo {
    BITMAPINFOHEADER header;     // as created; biHeight < 0 means top-down rows
    const RGBQUAD* colors;       // colour table, `colorCount` entries (may be null)
    int colorCount;
    const std::uint8_t* bits;    // first row in memory
    std::int32_t stride;         // bytes per row, a multiple of 4
};
bool DescribeDibSection(HBITMAP bitmap, DibSectionInfo& info);

// How many DCs and bitmaps exist now (for leak checks in soak runs and tests).
std::size_t LiveObjectCount();

}  // namespace gdi
