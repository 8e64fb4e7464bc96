// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/FrameConverter.h"

#include <cstdlib>

namespace gstplatform {

namespace {

bool SameFrameShape(const GstVideoInfo& a, const GstVideoInfo& b) {
    return GST_VIDEO_INFO_FORMAT(&a) == GST_VIDEO_INFO_FORMAT(&b) &&
           GST_VIDEO_INFO_WIDTH(&a) == GST_VIDEO_INFO_WIDTH(&b) &&
           GST_VIDEO_INFO_HEIGHT(&a) == GST_VIDEO_INFO_HEIGHT(&b) &&
           GST_VIDEO_INFO_COLORIMETRY(&a).matrix == GST_VIDEO_INFO_COLORIMETRY(&b).matrix &&
           GST_VIDEO_INFO_COLORIMETRY(&a).range == GST_VIDEO_INFO_COLORIMETRY(&b).range &&
           GST_VIDEO_INFO_COLORIMETRY(&a).transfer == GST_VIDEO_INFO_COLORIMETRY(&b).transfer &&
           GST_VIDEO_INFO_COLORIMETRY(&a).primaries == GST_VIDEO_INFO_COLORIMETRY(&b).primaries &&
           GST_VIDEO_INFO_CHROMA_SITE(&a) == GST_VIDEO_INFO_CHROMA_SITE(&b) &&
           GST_VIDEO_INFO_INTERLACE_MODE(&a) == GST_VIDEO_INFO_INTERLACE_MODE(&b);
}

}  // namespace

FrameConverter::~FrameConverter() {
    if (converter_) gst_video_converter_free(converter_);
}

bool FrameConverter::MapForReading(GstVideoFrame& frame, const GstVideoInfo& info,
                                   GstBuffer* buffer) {
    return gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ);
}

bool FrameConverter::Prepare(const GstVideoInfo& in, const GstVideoInfo& outRows) {
    if (converter_ && SameFrameShape(in, in_) && SameFrameShape(outRows, out_)) return true;
    // The converter changes pixels only: the timing and layout of the stream stay the input's.
    GstVideoInfo out = outRows;
    out.fps_n = in.fps_n;
    out.fps_d = in.fps_d;
    out.interlace_mode = in.interlace_mode;
    out.views = in.views;
    if (converter_) gst_video_converter_free(converter_);
    // The pane's picture is scaled down several times: plain bilinear sampling (two taps, as a
    // painter's smooth drawing does) keeps it as sharp as the screen shows it; the converter's
    // default widens the filter with the reduction, which costs more than the whole rest of the
    // preview. A snapshot is converted at its own size, where no resampling happens. One thread:
    // the preview runs beside the camera's own threads, and a snapshot's conversion gained
    // nothing from more. No dithering for 8-bit output.
    const bool preview = purpose_ == Purpose::Preview;
    GstStructure* config = gst_structure_new(
        "GstVideoConverter", GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD,
        GST_TYPE_VIDEO_RESAMPLER_METHOD,
        preview ? GST_VIDEO_RESAMPLER_METHOD_LINEAR : GST_VIDEO_RESAMPLER_METHOD_CUBIC,
        GST_VIDEO_CONVERTER_OPT_CHROMA_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
        GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_DITHER_METHOD,
        GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_NONE, GST_VIDEO_CONVERTER_OPT_THREADS,
        G_TYPE_UINT, 1u, nullptr);
    if (preview)
        gst_structure_set(config, GST_VIDEO_CONVERTER_OPT_RESAMPLER_TAPS, G_TYPE_UINT, 2u, nullptr);
    converter_ = gst_video_converter_new(const_cast<GstVideoInfo*>(&in),
                                         const_cast<GstVideoInfo*>(&out), config);
    in_ = in;
    out_ = out;
    return converter_ != nullptr;
}

bool FrameConverter::MapRows(const BgrxRows& rows, GstMapFlags flags, BufferPtr& holder,
                             GstVideoFrame& frame) {
    const std::size_t rowBytes = std::size_t(rows.size.width) * 4;
    const std::size_t rowCount = std::size_t(rows.size.height);
    if (rowCount == 0 || rowBytes == 0) return false;
    // The rows span the memory from the lowest one on, whichever way they run.
    const std::size_t span = (rowCount - 1) * std::size_t(std::abs(rows.stride)) + rowBytes;
    std::uint8_t* lowest = rows.stride < 0
                               ? rows.firstRow + rows.stride * std::ptrdiff_t(rowCount - 1)
                               : rows.firstRow;
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_BGRx, guint(rows.size.width),
                              guint(rows.size.height));
    info.stride[0] = gint(rows.stride);
    info.offset[0] = gsize(rows.firstRow - lowest);
    info.size = span;
    holder.reset(
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), lowest, span, 0, span, nullptr, nullptr));
    return gst_video_frame_map(&frame, &info, holder.get(), flags);
}

bool FrameConverter::Convert(const GstVideoFrame& in, const BgrxRows& out) {
    BufferPtr holder;
    GstVideoFrame frame;
    if (!MapRows(out, GST_MAP_WRITE, holder, frame)) return false;
    const bool prepared = Prepare(in.info, frame.info);
    if (prepared) gst_video_converter_frame(converter_, &in, &frame);
    gst_video_frame_unmap(&frame);
    return prepared;
}

bool FrameConverter::Convert(const BgrxRows& in, const BgrxRows& out) {
    BufferPtr holder;
    GstVideoFrame frame;
    if (!MapRows(in, GST_MAP_READ, holder, frame)) return false;
    const bool converted = Convert(frame, out);
    gst_video_frame_unmap(&frame);
    return converted;
}

}  // namespace gstplatform
