// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The renderer's held frame as a packed device-independent bitmap: a 40-byte BITMAPINFOHEADER
// (little endian), no colour table, then 32-bit B, G, R, X pixels in bottom-up rows. The frame
// is converted once, at full size, straight into the caller's memory: raw frames by libyuv where
// it covers their format (YuvToBgrx.h), else by GStreamer's video converter; JPEG frames by
// libjpeg-turbo. GUI thread; one writer per graph keeps its
// converter from snapshot to snapshot.

#include <gst/gst.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gst/frames/FrameConverter.h"
#include "platform/gst/frames/JpegFrame.h"

namespace gstplatform {

constexpr std::int64_t kBitmapInfoHeaderSize = 40;

// Bytes the packed DIB of a frame of `size` takes.
std::int64_t PackedDibSize(PixelSize size);

class PackedDibWriter {
public:
    // The size the frame's bitmap has: a JPEG frame's own header counts, not its caps. nullopt
    // when the frame cannot be read (see Error()).
    std::optional<PixelSize> FrameSize(GstSample* sample);

    // Writes the packed DIB of the frame, whose FrameSize is `size`, into `buffer`, which holds
    // at least PackedDibSize(size) bytes. False when the frame cannot be converted.
    bool Write(GstSample* sample, PixelSize size, void* buffer);

    const std::string& Error() const { return error_; }

private:
    FrameConverter converter_{FrameConverter::Purpose::Full};
    JpegDecoder decoder_;
    std::string error_;
};

}  // namespace gstplatform
