// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Colour conversion and scaling of raw frames with GStreamer's video converter, into 32-bit
// B, G, R, X rows of the caller's memory. The converter is made for one pair of formats and
// sizes and kept until either changes, so a steady stream pays for its set-up once. One
// converter per thread.

#include <gst/video/video.h>

#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/BgrxRows.h"

namespace gstplatform {

class FrameConverter {
public:
    enum class Purpose { Full, Preview };

    explicit FrameConverter(Purpose purpose) : purpose_(purpose) {}
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Converts `in` to B, G, R, X at the size of `out`, scaling when the sizes differ. False when
    // the memory cannot be mapped or the converter cannot be made for these formats.
    bool Convert(const GstVideoFrame& in, const BgrxRows& out);
    // The same from B, G, R, X rows (a JPEG frame decoded at a reduced size, say).
    bool Convert(const BgrxRows& in, const BgrxRows& out);

    // Maps `buffer`, described by `info`, for reading. False when it is smaller than its caps
    // say (a frame header that lies).
    static bool MapForReading(GstVideoFrame& frame, const GstVideoInfo& info, GstBuffer* buffer);

private:
    // Maps rows of memory as a BGRx frame; `holder` keeps the wrapping buffer until unmapped.
    static bool MapRows(const BgrxRows& rows, GstMapFlags flags, BufferPtr& holder,
                        GstVideoFrame& frame);
    bool Prepare(const GstVideoInfo& in, const GstVideoInfo& out);

    Purpose purpose_;
    GstVideoConverter* converter_ = nullptr;
    GstVideoInfo in_{}, out_{};
};

}  // namespace gstplatform
