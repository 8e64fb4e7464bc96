#include "platform/gst/PackedDib.h"

#include <cstring>

namespace gstplatform {

namespace {

void Put16(std::uint8_t*& at, std::uint16_t value) {
    for (int i = 0; i < 2; ++i) *at++ = std::uint8_t(value >> (8 * i));
}
void Put32(std::uint8_t*& at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) *at++ = std::uint8_t(value >> (8 * i));
}

}  // namespace

std::int64_t PackedDibSize(const QImage& frame) {
    return kBitmapInfoHeaderSize + std::int64_t(frame.width()) * frame.height() * 4;
}

void WritePackedDib(const QImage& frame, void* buffer) {
    const std::uint32_t width = std::uint32_t(frame.width());
    const std::uint32_t height = std::uint32_t(frame.height());
    const std::uint32_t rowBytes = width * 4;
    auto* at = static_cast<std::uint8_t*>(buffer);
    Put32(at, kBitmapInfoHeaderSize);  // biSize
    Put32(at, width);                  // biWidth
    Put32(at, height);                 // biHeight: positive, so rows run bottom-up
    Put16(at, 1);                      // biPlanes
    Put16(at, 32);                     // biBitCount
    Put32(at, 0);                      // biCompression: BI_RGB
    Put32(at, rowBytes * height);      // biSizeImage
    Put32(at, 0);                      // biXPelsPerMeter
    Put32(at, 0);                      // biYPelsPerMeter
    Put32(at, 0);                      // biClrUsed
    Put32(at, 0);                      // biClrImportant
    // RGB32 words are 0xffRRGGBB: in memory B, G, R, x, as a 32-bit DIB stores them.
    for (std::uint32_t row = 0; row < height; ++row)
        std::memcpy(at + std::size_t(row) * rowBytes, frame.constScanLine(int(height - 1 - row)),
                    rowBytes);
}

}  // namespace gstplatform
