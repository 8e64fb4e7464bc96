// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/FrameBrightness.h"

#include <algorithm>
#include <cstdint>

#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/FrameConverter.h"
#include "platform/gst/frames/HeldFrame.h"

namespace gstplatform {

namespace {

// BT.601 weights in 1/256, as the eye sees the three channels.
int Luma(int red, int green, int blue) {
    return (77 * red + 150 * green + 29 * blue + 128) >> 8;
}

// Calls `sample(x, y)` at the centre of each cell of a grid over `width` x `height` and returns
// the mean of what it gives.
template <typename Sample>
double GridMean(int width, int height, Sample sample) {
    const int columns = std::min(kBrightnessGridColumns, width);
    const int rows = std::min(kBrightnessGridRows, height);
    if (columns <= 0 || rows <= 0) return 0;
    long long sum = 0;
    for (int row = 0; row < rows; ++row) {
        const int y = static_cast<int>((2LL * row + 1) * height / (2 * rows));
        for (int column = 0; column < columns; ++column)
            sum += sample(static_cast<int>((2LL * column + 1) * width / (2 * columns)), y);
    }
    return static_cast<double>(sum) / (static_cast<double>(columns) * rows);
}

// Whether component `c` is one plain byte per sample.
bool IsByteComponent(const GstVideoFormatInfo* format, int c) {
    return GST_VIDEO_FORMAT_INFO_DEPTH(format, c) == 8 &&
           GST_VIDEO_FORMAT_INFO_SHIFT(format, c) == 0 && GST_VIDEO_FORMAT_INFO_BITS(format) == 8;
}

// A byte of component `c` at (x, y) of the frame, in that component's own grid.
struct ComponentReader {
    const std::uint8_t* data;
    int stride, pixelStride;
    ComponentReader(const GstVideoFrame& frame, int c)
        : data(static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, c))),
          stride(GST_VIDEO_FRAME_COMP_STRIDE(&frame, c)),
          pixelStride(GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, c)) {}
    int At(int x, int y) const { return data[std::ptrdiff_t(y) * stride + x * pixelStride]; }
};

}  // namespace

double MeanBrightness(const toolkit::BgrxPicture& picture) {
    const std::uint8_t* bits = picture.Bits();
    const std::ptrdiff_t stride = picture.Stride();
    return GridMean(picture.Width(), picture.Height(), [&](int x, int y) {
        const std::uint8_t* pixel = bits + y * stride + x * 4;
        return Luma(pixel[2], pixel[1], pixel[0]);
    });
}

std::optional<double> MeanBrightness(const GstVideoFrame& frame) {
    const GstVideoFormatInfo* format = frame.info.finfo;
    if (!format || GST_VIDEO_FORMAT_INFO_IS_COMPLEX(format) ||
        GST_VIDEO_FORMAT_INFO_IS_TILED(format))
        return std::nullopt;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame), height = GST_VIDEO_FRAME_HEIGHT(&frame);
    if (GST_VIDEO_FORMAT_INFO_IS_RGB(format)) {
        if (!IsByteComponent(format, 0) || !IsByteComponent(format, 1) ||
            !IsByteComponent(format, 2))
            return std::nullopt;
        const ComponentReader red(frame, 0), green(frame, 1), blue(frame, 2);
        return GridMean(width, height, [&](int x, int y) {
            return Luma(red.At(x, y), green.At(x, y), blue.At(x, y));
        });
    }
    // YUV and grey: the first component is luma, at full resolution.
    if (!IsByteComponent(format, 0)) return std::nullopt;
    const ComponentReader luma(frame, 0);
    const double mean = GridMean(width, height, [&](int x, int y) { return luma.At(x, y); });
    // Limited range (16..235) is what cameras send for YUV and grey unless their caps say
    // otherwise; black must read as 0 for the settling rule to see black first frames.
    if (frame.info.colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255) return mean;
    return std::clamp((mean - 16.0) * 255.0 / 219.0, 0.0, 255.0);
}

std::optional<double> FrameBrightness::Of(GstSample* sample, const toolkit::BgrxPicture* pane) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!buffer || !caps) return std::nullopt;
    if (IsJpeg(caps)) return pane ? std::optional<double>(MeanBrightness(*pane)) : OfJpeg(buffer);
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) return std::nullopt;
    GstVideoFrame frame;
    if (!FrameConverter::MapForReading(frame, info, buffer)) return std::nullopt;
    const std::optional<double> mean = MeanBrightness(frame);
    gst_video_frame_unmap(&frame);
    return mean;
}

std::optional<double> FrameBrightness::OfJpeg(GstBuffer* buffer) {
    MappedBuffer data(buffer);
    if (!data.Mapped()) return std::nullopt;
    constexpr int kEighths = 1;  // the smallest size libjpeg decodes to, about 1/64 of the work
    const std::optional<PixelSize> size = decoder_.Size(data.Data(), data.Size(), kEighths);
    if (!size) return std::nullopt;
    if (!reduced_ || reduced_->Width() != size->width || reduced_->Height() != size->height)
        reduced_ = toolkit::BgrxPicture::Make(size->width, size->height);
    if (!reduced_ || !decoder_.Decode(data.Data(), data.Size(), kEighths,
                                      {reduced_->Bits(), reduced_->Stride(), *size},
                                      JpegDecoder::Quality::Preview))
        return std::nullopt;
    return MeanBrightness(*reduced_);
}

}  // namespace gstplatform
