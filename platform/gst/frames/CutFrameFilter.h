// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drops the MJPEG frames a camera cut short. A USB transfer that loses data leaves a frame whose
// JPEG stops mid-picture; decoded, it flashes up half grey. Such frames are told apart by their
// missing end-of-image marker, but only on cameras that end their frames with one: some cameras
// never send it, and their frames are all whole. Dropped frames are logged at most once a
// second, with their count.

#include <gst/gst.h>

namespace gstplatform {

// Watches the JPEG data flowing through `pad` (any thread, from then on).
void DropCutJpegFrames(GstPad* pad);

}  // namespace gstplatform
