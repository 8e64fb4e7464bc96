// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/YuvToBgrx.h"

#include <libyuv.h>
#include <libyuv/row.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/toolkit/SharedWorkers.h"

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

// One row of a packed 4:2:2 frame to B, G, R, X with a given matrix.
using PackedRow = void (*)(const std::uint8_t* packed, std::uint8_t* bgrx,
                           const libyuv::YuvConstants* matrix, int width);

// libyuv's fastest row function for this processor, chosen as its own YUY2ToARGB chooses it. This
// libyuv has whole-frame calls for packed 4:2:2 with BT.601's limited range only, which few HD
// cameras use; its row functions take any matrix, so every matrix gets the one-pass conversion.
// The "Any" variants take widths that are not a multiple of the vector width.
PackedRow FastestPackedRow(bool uyvy, int width) {
    PackedRow row = uyvy ? libyuv::UYVYToARGBRow_C : libyuv::YUY2ToARGBRow_C;
#if defined(HAS_YUY2TOARGBROW_SSSE3) && defined(HAS_UYVYTOARGBROW_SSSE3)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasSSSE3)) {
        if (width % 16 == 0)
            row = uyvy ? libyuv::UYVYToARGBRow_SSSE3 : libyuv::YUY2ToARGBRow_SSSE3;
        else
            row = uyvy ? libyuv::UYVYToARGBRow_Any_SSSE3 : libyuv::YUY2ToARGBRow_Any_SSSE3;
    }
#endif
#if defined(HAS_YUY2TOARGBROW_AVX2) && defined(HAS_UYVYTOARGBROW_AVX2)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasAVX2)) {
        if (width % 32 == 0)
            row = uyvy ? libyuv::UYVYToARGBRow_AVX2 : libyuv::YUY2ToARGBRow_AVX2;
        else
            row = uyvy ? libyuv::UYVYToARGBRow_Any_AVX2 : libyuv::YUY2ToARGBRow_Any_AVX2;
    }
#endif
    return row;
}

// Packed 4:2:2 frames (YUY2, UYVY), in one pass with the frame's matrix.
void PackedToBgrx(const Planes& p, bool uyvy, const libyuv::YuvConstants* matrix,
                  const BgrxRows& out) {
    const PackedRow row = FastestPackedRow(uyvy, out.size.width);
    for (int y = 0; y < out.size.height; ++y)
        row(p.data[0] + std::ptrdiff_t(y) * p.stride[0], out.firstRow + out.stride * y, matrix,
            out.size.width);
}

// The parts of a frame that libyuv converts, from row `top` on: each plane's start moves down
// by its own rows (half as many for 4:2:0 chroma, where `top` is even).
Planes From(Planes planes, int top, bool halfHeightChroma) {
    for (int i = 0; i < 3; ++i)
        if (planes.data[i])
            planes.data[i] +=
                std::ptrdiff_t(i > 0 && halfHeightChroma ? top / 2 : top) * planes.stride[i];
    return planes;
}

// What a frame is converted with, once it is known that libyuv covers it.
struct Conversion {
    GstVideoFormat format;
    const libyuv::YuvConstants* matrix;  // null for BGRx, which is copied
};

std::optional<Conversion> ConversionFor(const GstVideoFrame& in, const BgrxRows& out) {
    const GstVideoInfo& info = in.info;
    if (GST_VIDEO_INFO_WIDTH(&info) != out.size.width ||
        GST_VIDEO_INFO_HEIGHT(&info) != out.size.height || out.size.width <= 0 ||
        out.size.height <= 0 || GST_VIDEO_INFO_IS_INTERLACED(&info))
        return std::nullopt;
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
    if (format == GST_VIDEO_FORMAT_BGRx || format == GST_VIDEO_FORMAT_BGRA)
        return Conversion{format, nullptr};
    const libyuv::YuvConstants* matrix = MatrixOf(GST_VIDEO_INFO_COLORIMETRY(&info));
    if (!matrix) return std::nullopt;
    switch (format) {
        case GST_VIDEO_FORMAT_YUY2:
        case GST_VIDEO_FORMAT_UYVY:
        case GST_VIDEO_FORMAT_I420:
        case GST_VIDEO_FORMAT_YV12:
        case GST_VIDEO_FORMAT_Y42B:
        case GST_VIDEO_FORMAT_Y444:
        case GST_VIDEO_FORMAT_NV12:
        case GST_VIDEO_FORMAT_NV21:
            return Conversion{format, matrix};
        default:
            return std::nullopt;
    }
}

// Frame rows top..top+rows-1 into the same rows of `out`. `top` is even.
bool ConvertBand(const GstVideoFrame& in, Conversion conversion, const BgrxRows& out, int top,
                 int rows) {
    const int width = out.size.width, stride = int(out.stride);
    const libyuv::YuvConstants* const matrix = conversion.matrix;
    std::uint8_t* const bgrx = out.firstRow + out.stride * top;
    const bool halfHeightChroma =
        conversion.format == GST_VIDEO_FORMAT_I420 || conversion.format == GST_VIDEO_FORMAT_YV12 ||
        conversion.format == GST_VIDEO_FORMAT_NV12 || conversion.format == GST_VIDEO_FORMAT_NV21;
    const Planes p = From(PlanesOf(in), top, halfHeightChroma);
    const Planes c = From(ComponentsOf(in), top, halfHeightChroma);
    switch (conversion.format) {
        case GST_VIDEO_FORMAT_BGRx:
        case GST_VIDEO_FORMAT_BGRA:
            return libyuv::ARGBCopy(p.data[0], p.stride[0], bgrx, stride, width, rows) == 0;
        case GST_VIDEO_FORMAT_YUY2:
        case GST_VIDEO_FORMAT_UYVY:
            PackedToBgrx(p, conversion.format == GST_VIDEO_FORMAT_UYVY, matrix,
                         {bgrx, out.stride, {width, rows}});
            return true;
        case GST_VIDEO_FORMAT_I420:
        case GST_VIDEO_FORMAT_YV12:
            return libyuv::I420ToARGBMatrix(c.data[0], c.stride[0], c.data[1], c.stride[1],
                                            c.data[2], c.stride[2], bgrx, stride, matrix, width,
                                            rows) == 0;
        case GST_VIDEO_FORMAT_Y42B:
            return libyuv::I422ToARGBMatrix(c.data[0], c.stride[0], c.data[1], c.stride[1],
                                            c.data[2], c.stride[2], bgrx, stride, matrix, width,
                                            rows) == 0;
        case GST_VIDEO_FORMAT_Y444:
            return libyuv::I444ToARGBMatrix(c.data[0], c.stride[0], c.data[1], c.stride[1],
                                            c.data[2], c.stride[2], bgrx, stride, matrix, width,
                                            rows) == 0;
        case GST_VIDEO_FORMAT_NV12:
            return libyuv::NV12ToARGBMatrix(p.data[0], p.stride[0], p.data[1], p.stride[1], bgrx,
                                            stride, matrix, width, rows) == 0;
        case GST_VIDEO_FORMAT_NV21:
            return libyuv::NV21ToARGBMatrix(p.data[0], p.stride[0], p.data[1], p.stride[1], bgrx,
                                            stride, matrix, width, rows) == 0;
        default:
            return false;
    }
}

}  // namespace

bool ConvertWithLibyuv(const GstVideoFrame& in, const BgrxRows& out) {
    const std::optional<Conversion> conversion = ConversionFor(in, out);
    return conversion && ConvertBand(in, *conversion, out, 0, out.size.height);
}

bool ConvertWithLibyuvInBands(const GstVideoFrame& in, const BgrxRows& out, int bands) {
    const std::optional<Conversion> conversion = ConversionFor(in, out);
    if (!conversion) return false;
    const int height = out.size.height;
    bands = std::clamp(bands, 1, std::max(1, height / 2));
    // Even band edges keep 4:2:0 chroma rows whole.
    auto edge = [&](int band) { return band == bands ? height : (height * band / bands) & ~1; };
    std::vector<char> converted(std::size_t(bands), 0);
    toolkit::RunInParts(unsigned(bands), [&](unsigned band) {
        converted[band] = ConvertBand(in, *conversion, out, edge(int(band)),
                                      edge(int(band) + 1) - edge(int(band)));
    });
    return std::all_of(converted.begin(), converted.end(), [](char done) { return done != 0; });
}

int SnapshotBands(PixelSize size) {
    // Below about a third of a megapixel a thread costs more than half the conversion.
    constexpr long kLeastPixelsToShare = 300000;
    return long(size.width) * size.height >= kLeastPixelsToShare
               ? int(toolkit::SharedWorkParticipants())
               : 1;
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
