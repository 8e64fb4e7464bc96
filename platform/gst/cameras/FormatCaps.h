// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Formats as GStreamer caps, both ways: the fixed caps of a chosen format, and the discrete
// formats that a camera's caps describe. Any thread.

#include <gst/gst.h>

#include <vector>

#include "camera/VideoFormat.h"
#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

using camera::VideoFormat;

// Fixed caps of `format`.
CapsPtr ToCaps(const VideoFormat& format);

// The discrete formats that caps describe (as a camera reports them): lists are expanded, and
// ranges of sizes or frame rates give what camera::SizesInRange and camera::RatesInRange offer
// from them. Caps other than raw video and JPEG are skipped. No duplicates, caps order.
std::vector<VideoFormat> FormatsFromCaps(const GstCaps* caps);

}  // namespace gstplatform
