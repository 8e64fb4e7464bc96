// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A raw frame's conversion to 32-bit B, G, R, X rows at its own size with libyuv, for the formats
// and colour matrices it covers: the packed 4:2:2 formats webcams send (YUY2, UYVY), the planar
// and semi-planar ones (I420, YV12, NV12, NV21, Y42B, Y444) and BGRx itself. libyuv's "ARGB" is
// B, G, R, A in memory, the order of a DIB's rows. Any thread; no state of their own.

#include <gst/video/video.h>

#include <cstdint>
#include <vector>

#include "platform/gst/frames/BgrxRows.h"

namespace gstplatform {

// Converts `in` into `out`, which has the frame's size (its rows may run bottom-up). False,
// writing nothing, when libyuv does not cover the frame's format, colour matrix or interlacing:
// the caller then converts with GStreamer's video converter.
bool ConvertWithLibyuv(const GstVideoFrame& in, const BgrxRows& out);

// The same conversion in `bands` horizontal bands converted side by side on the calling thread
// and the shared workers (SharedWorkers.h), for a snapshot's full-size frame: it is converted
// while the camera is paused, when the other cores have nothing to do.
bool ConvertWithLibyuvInBands(const GstVideoFrame& in, const BgrxRows& out, int bands);

// How many bands a snapshot of `size` is converted in: one per thread that can work on it, for
// frames large enough to be worth sharing.
int SnapshotBands(PixelSize size);

// The pane's picture: `in` converted at its own size into `fullSize` (resized when the frame's
// size changes, so a steady stream reuses it), then scaled to the size of `out` with a box
// filter. Measured on 1280x720 and 1920x1080 YUY2 frames for a 320x262 pane, this costs less
// than half of GStreamer's converter scaling and converting in one pass (bench/
// PaneConversionBench). False, writing nothing into `out`, when libyuv does not cover the frame.
bool ConvertAndScaleWithLibyuv(const GstVideoFrame& in, std::vector<std::uint8_t>& fullSize,
                               const BgrxRows& out);

}  // namespace gstplatform
