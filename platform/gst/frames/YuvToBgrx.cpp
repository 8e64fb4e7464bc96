// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/YuvToBgrx.h"

#include <libyuv.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gstplatform {

namespace {

// libyuv's constants for the frame's matrix and range; null for a matrix it has none for.
const libyuv::YuvConstants* MatrixOf(const GstVideoColorimetry& colorimetry) {
    const bool full = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    switch (colorimetry.matrix) {
        case GST_VIDEO_COLOR_MATRIX_BT601:
            return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
        case GST_VIDEO_COLOR_MATRIX_BT709:
            return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
        case GST_VIDEO_COLOR_MATRIX_BT2020:
            return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
        default:
            return nullptr;
    }
}

// Where each part of a frame starts, and its bytes per row: planes in memory order, or the Y, U
// and V components of a planar frame (YV12 keeps V's plane before U's).
struct Planes {
    const std::uint8_t* data[3];
    int stride[3];
};

Planes PlanesOf(const GstVideoFrame& in) {
    Planes planes{};
    for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(&in) && i < 3; ++i) {
        planes.data[i] = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, i));
        planes.stride[i] = GST_VIDEO_FRAME_PLANE_STRIDE(&in, i);
    }
    return planes;
}

Planes ComponentsOf(const GstVideoFrame& in) {
    Planes components{};
    for (guint i = 0; i < 3; ++i) {
        components.data[i] = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&in, i));
        components.stride[i] = GST_VIDEO_FRAME_COMP_STRIDE(&in, i);
    }
    return components;
}

// Packed 4:2:2 frames (YUY2, UYVY). libyuv converts them straight only with BT.601's limited
// range, which few HD cameras use; for any other matrix a band of rows at a time is split into
// planes small enough to stay in the cache, then converted with the frame's matrix.
int PackedToBgrx(const Planes& p, bool uyvy, const libyuv::YuvConstants* matrix,
                 const BgrxRows& out) {
    const int width = out.size.width, height = out.size.height, stride = int(out.stride);
    if (matrix == &libyuv::kYuvI601Constants)
        return uyvy
                   ? libyuv::UYVYToARGB(p.data[0], p.stride[0], out.firstRow, stride, width, height)
                   : libyuv::YUY2ToARGB(p.data[0], p.stride[0], out.firstRow, stride, width,
                                        height);
    constexpr int kBand = 16;
    const int chromaWidth = (width + 1) / 2;
    std::vector<std::uint8_t> y(std::size_t(width) * kBand), u(std::size_t(chromaWidth) * kBand),
        v(std::size_t(chromaWidth) * kBand);
    for (int top = 0; top < height; top += kBand) {
        const int rows = std::min(kBand, height - top);
        const std::uint8_t* source = p.data[0] + std::ptrdiff_t(top) * p.stride[0];
        const int split = uyvy
                              ? libyuv::UYVYToI422(source, p.stride[0], y.data(), width, u.data(),
                                                   chromaWidth, v.data(), chromaWidth, width, rows)
                              : libyuv::YUY2ToI422(source, p.stride[0], y.data(), width, u.data(),
                                                   chromaWidth, v.data(), chromaWidth, width, rows);
        if (split != 0) return split;
        const int converted =
            libyuv::I422ToARGBMatrix(y.data(), width, u.data(), chromaWidth, v.data(), chromaWidth,
                                     out.firstRow + out.stride * top, stride, matrix, width, rows);
        if (converted != 0) return converted;
    }
    return 0;
}

}  // namespace

bool ConvertWithLibyuv(const GstVideoFrame& in, const BgrxRows& out) {
    const GstVideoInfo& info = in.info;
    const int width = out.size.width, height = out.size.height, stride = int(out.stride);
    if (GST_VIDEO_INFO_WIDTH(&info) != width || GST_VIDEO_INFO_HEIGHT(&info) != height ||
        width <= 0 || height <= 0 || GST_VIDEO_INFO_IS_INTERLACED(&info))
        return false;
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
    const Planes p = PlanesOf(in);
    std::uint8_t* const bgrx = out.firstRow;
    if (format == GST_VIDEO_FORMAT_BGRx || format == GST_VIDEO_FORMAT_BGRA)
        return libyuv::ARGBCopy(p.data[0], p.stride[0], bgrx, stride, width, height) == 0;
    const libyuv::YuvConstants* matrix = MatrixOf(GST_VIDEO_INFO_COLORIMETRY(&info));
    if (!matrix) return false;
    switch (format) {
        case GST_VIDEO_FORMAT_YUY2:
        case GST_VIDEO_FORMAT_UYVY:
            return PackedToBgrx(p, format == GST_VIDEO_FORMAT_UYVY, matrix, out) == 0;
        case GST_VIDEO_FORMAT_I420:
        case GST_VIDEO_FORMAT_YV12: {
            const Planes c = ComponentsOf(in);
            return libyuv::I420ToARGBMatrix(c.data[0], c.stride[0], c.data[1], c.stride[1],
                                            c.data[2], c.stride[2], bgrx, stride, matrix, width,
                                            height) == 0;
        }
        case GST_VIDEO_FORMAT_Y42B: {
            const Planes c = ComponentsOf(in);
            return libyuv::I422ToARGBMatrix(c.data[0], c.stride[0], c.data[1], c.stride[1],
                                            c.data[2], c.stride[2], bgrx, stride, matrix, width,
                                            height) == 0;
        }
        case GST_VIDEO_FORMAT_Y444: {
            const Planes c = ComponentsOf(in);
            return libyuv::I444ToARGBMatrix(c.data[0], c.stride[0], c.data[1], c.stride[1],
                                            c.data[2], c.stride[2], bgrx, stride, matrix, width,
                                            height) == 0;
        }
        case GST_VIDEO_FORMAT_NV12:
            return libyuv::NV12ToARGBMatrix(p.data[0], p.stride[0], p.data[1], p.stride[1], bgrx,
                                            stride, matrix, width, height) == 0;
        case GST_VIDEO_FORMAT_NV21:
            return libyuv::NV21ToARGBMatrix(p.data[0], p.stride[0], p.data[1], p.stride[1], bgrx,
                                            stride, matrix, width, height) == 0;
        default:
            return false;
    }
}

}  // namespace gstplatform

namespace gstplatform {

bool ConvertAndScaleWithLibyuv(const GstVideoFrame& in, std::vector<std::uint8_t>& fullSize,
                               const BgrxRows& out) {
    const PixelSize size{int(GST_VIDEO_INFO_WIDTH(&in.info)), int(GST_VIDEO_INFO_HEIGHT(&in.info))};
    if (size == out.size) return ConvertWithLibyuv(in, out);
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(size.width) * 4;
    fullSize.resize(std::size_t(rowBytes) * std::size_t(std::max(size.height, 0)));
    if (!ConvertWithLibyuv(in, {fullSize.data(), rowBytes, size})) return false;
    return libyuv::ARGBScale(fullSize.data(), int(rowBytes), size.width, size.height, out.firstRow,
                             int(out.stride), out.size.width, out.size.height,
                             libyuv::kFilterBox) == 0;
}

}  // namespace gstplatform
