// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/SampleFrame.h"

#include <gst/video/video.h>

#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/FrameConverter.h"
#include "platform/gst/frames/HeldFrame.h"
#include "platform/gst/frames/JpegHuffmanTables.h"
#include "platform/gst/frames/YuvToBgrx.h"

namespace gstplatform {

std::shared_ptr<const SampleFrame> SampleFrame::Of(std::shared_ptr<GstSample> sample) {
    GstCaps* caps = sample ? gst_sample_get_caps(sample.get()) : nullptr;
    if (!caps || gst_caps_get_size(caps) == 0 || !gst_sample_get_buffer(sample.get()))
        return nullptr;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    if (!gst_structure_get_int(structure, "width", &width) ||
        !gst_structure_get_int(structure, "height", &height) || width <= 0 || height <= 0)
        return nullptr;
    return std::shared_ptr<const SampleFrame>(
        new SampleFrame(std::move(sample), IsJpeg(caps), width, height));
}

std::span<const std::uint8_t> SampleFrame::Jpeg() const {
    if (!jpeg_) return {};
    std::lock_guard lock(mutex_);
    if (!copied_) {
        MappedBuffer data(gst_sample_get_buffer(sample_.get()));
        if (data.Mapped()) CopyWithHuffmanTables({data.Data(), data.Size()}, bytes_);
        copied_ = true;
    }
    // The camera's buffer goes back to it: the copy is what listeners hold on to.
    std::shared_ptr<GstSample> released;
    released.swap(sample_);
    return bytes_;
}

bool SampleFrame::WriteBgrx(std::uint8_t* pixels, std::size_t stride) const {
    if (jpeg_ || !pixels) return false;
    std::shared_ptr<GstSample> sample;
    {
        std::lock_guard lock(mutex_);
        sample = sample_;
    }
    GstVideoInfo info;
    GstVideoFrame frame;
    if (!sample || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())) ||
        !FrameConverter::MapForReading(frame, info, gst_sample_get_buffer(sample.get())))
        return false;
    const BgrxRows rows{pixels, std::ptrdiff_t(stride), PixelSize{width_, height_}};
    // libyuv where it covers the format, in bands on the shared workers; otherwise GStreamer's
    // converter, one per thread, kept while the stream's format stays the same.
    bool converted = ConvertWithLibyuvInBands(frame, rows, SnapshotBands(rows.size));
    if (!converted) {
        thread_local FrameConverter converter(FrameConverter::Purpose::Full);
        converted = converter.Convert(frame, rows);
    }
    gst_video_frame_unmap(&frame);
    return converted;
}

}  // namespace gstplatform
