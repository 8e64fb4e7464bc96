// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/PackedDib.h"

#include <gst/video/video.h>

#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/HeldFrame.h"
#include "platform/gst/frames/YuvToBgrx.h"

namespace gstplatform {

namespace {

// Turns a camera sample into a packed DIB: a BITMAPINFOHEADER followed directly by 32-bit rows,
// bottom row first. A caller learns the picture's size from FrameSize, allocates PackedDibSize
// bytes for it, and passes the same size and that memory to Write. JPEG samples are decoded
// straight into the rows, raw ones are mapped and colour-converted into them. Failures leave their
// text in `error_`.
void Put16(std::uint8_t*& at, std::uint16_t value) {
    for (int i = 0; i < 2; ++i) *at++ = std::uint8_t(value >> (8 * i));
}
// Shifting puts the low byte first on any host, as a DIB needs: 40 becomes 28 00 00 00 in hex.
// `at` is a reference, so each call continues where the last one ended.
void Put32(std::uint8_t*& at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) *at++ = std::uint8_t(value >> (8 * i));
}

// The order of the calls is the layout, 40 bytes in all. `at` is a copy here, so the caller's
// pointer still marks the start of the header.
void WriteHeader(PixelSize size, std::uint8_t* at) {
    const auto width = std::uint32_t(size.width), height = std::uint32_t(size.height);
    Put32(at, kBitmapInfoHeaderSize);  // biSize
    Put32(at, width);                  // biWidth
    Put32(at, height);                 // biHeight: positive, so rows run bottom-up
    Put16(at, 1);                      // biPlanes
    Put16(at, 32);                     // biBitCount
    Put32(at, 0);                      // biCompression: BI_RGB
    Put32(at, width * 4 * height);     // biSizeImage
    Put32(at, 0);                      // biXPelsPerMeter
    Put32(at, 0);                      // biYPelsPerMeter
    Put32(at, 0);                      // biClrUsed
    Put32(at, 0);                      // biClrImportant
}

}  // namespace

// Widened before multiplying, so a large picture does not overflow int. Rows of 4-byte pixels
// already meet the DIB's 4-byte row alignment and need no padding.
std::int64_t PackedDibSize(PixelSize size) {
    return kBitmapInfoHeaderSize + std::int64_t(size.width) * size.height * 4;
}

std::optional<PixelSize> PackedDibWriter::FrameSize(GstSample* sample) {
    if (IsJpeg(gst_sample_get_caps(sample))) {
        MappedBuffer data(gst_sample_get_buffer(sample));
        if (!data.Mapped()) {
            error_ = "the frame cannot be read";
            return std::nullopt;
        }
        // Reads only the JPEG header, at the default 8/8 scale, so damage further on shows up only
        // in Write.
        std::optional<PixelSize> size = decoder_.Size(data.Data(), data.Size());
        if (!size) error_ = "the camera's JPEG frame is damaged: " + decoder_.Error();
        return size;
    }
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) {
        error_ = "the frame's format is not raw video";
        return std::nullopt;
    }
    return PixelSize{GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
}

bool PackedDibWriter::Write(GstSample* sample, PixelSize size, void* buffer) {
    auto* header = static_cast<std::uint8_t*>(buffer);
    // Written before the frame is examined, so after a false return the buffer may hold a valid
    // header without a whole picture.
    WriteHeader(size, header);
    // Bottom-up: the picture's top row is the last one in memory.
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(size.width) * 4;
    // For 4 x 3 pixels a row is 16 bytes: the top row starts 32 bytes after the header and the
    // stride of -16 brings the third to its very end.
    BgrxRows rows{header + kBitmapInfoHeaderSize + rowBytes * (size.height - 1), -rowBytes, size};
    if (IsJpeg(gst_sample_get_caps(sample))) {
        MappedBuffer data(gst_sample_get_buffer(sample));
        // Decode refuses a frame whose own size is not `size`, which keeps it within the caller's
        // buffer.
        if (!data.Mapped() ||
            !decoder_.Decode(data.Data(), data.Size(), 8, rows, JpegDecoder::Quality::Full)) {
            error_ = "the camera's JPEG frame is damaged: " + decoder_.Error();
            return false;
        }
        return true;
    }
    GstVideoInfo info;
    GstVideoFrame frame;
    if (!gst_sample_get_buffer(sample) ||
        !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        !FrameConverter::MapForReading(frame, info, gst_sample_get_buffer(sample))) {
        error_ = "the frame holds fewer bytes than its format needs";
        return false;
    }
    // libyuv where it covers the format (several times faster than GStreamer's converter, which
    // has no fast path from the packed 4:2:2 formats to BGRx), else GStreamer's converter.
    const bool converted = ConvertWithLibyuvInBands(frame, rows, SnapshotBands(rows.size)) ||
                           converter_.Convert(frame, rows);
    // Mapping succeeded above, so the frame is unmapped whether or not a converter took it.
    gst_video_frame_unmap(&frame);
    if (!converted) error_ = "the frame's format cannot be converted";
    return converted;
}

}  // namespace gstplatform
