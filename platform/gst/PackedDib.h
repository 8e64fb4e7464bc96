#pragma once
// A frame as a packed device-independent bitmap: a 40-byte BITMAPINFOHEADER (little endian),
// no colour table, then 32-bit pixels in bottom-up rows.

#include <QImage>
#include <cstdint>

namespace gstplatform {

constexpr std::int64_t kBitmapInfoHeaderSize = 40;

// Bytes the packed DIB of a 32-bit `frame` takes.
std::int64_t PackedDibSize(const QImage& frame);

// Writes the packed DIB of `frame` (Format_RGB32) into `buffer`, which holds at least
// PackedDibSize(frame) bytes.
void WritePackedDib(const QImage& frame, void* buffer);

}  // namespace gstplatform
