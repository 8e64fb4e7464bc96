// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The mean brightness of a camera's frame, measured cheaply enough to run on every frame while
// a picture settles: a sparse grid of points, never every pixel. Raw frames are sampled where
// they lie (the Y bytes of YUV, weighted R, G and B of RGB); a JPEG frame is sampled in the
// pane's picture made from it, or else decoded at 1/8 of its size. Brightness is mean luma,
// 0 (black) .. 255 (white), full range whatever range the frame was sent in. One measurer per
// thread: it keeps its decoder and reduced picture from frame to frame.

#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>
#include <optional>

#include "platform/gst/frames/JpegFrame.h"
#include "platform/toolkit/BgrxPicture.h"

namespace gstplatform {

// Points across and down the grid a frame is sampled at (fewer on a smaller frame).
inline constexpr int kBrightnessGridColumns = 64;
inline constexpr int kBrightnessGridRows = 48;

// Mean luma of a B, G, R, X picture over the grid.
double MeanBrightness(const toolkit::BgrxPicture& picture);
// Mean luma of a mapped raw frame over the grid; nullopt for a format whose luma is not plain
// bytes (packed 10-bit, tiled, 16-bit per channel, ...).
std::optional<double> MeanBrightness(const GstVideoFrame& frame);

class FrameBrightness {
public:
    // The mean brightness of `sample`, using `pane` (the pane's picture of this very frame, or
    // null) for a JPEG frame. nullopt when the frame cannot be read or its format sampled.
    std::optional<double> Of(GstSample* sample, const toolkit::BgrxPicture* pane);

private:
    std::optional<double> OfJpeg(GstBuffer* buffer);

    JpegDecoder decoder_;
    std::shared_ptr<toolkit::BgrxPicture> reduced_;  // a JPEG frame at 1/8, reused
};

}  // namespace gstplatform
