// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether a V4L2 camera can be streamed from directly by this program now. GUI thread.

#include <string>

namespace gstplatform {

// True when the device node opens for reading and writing and no other open of it, in any
// process, holds the right to stream (a program streaming it, PipeWire among them): asking the
// driver to free no buffers (VIDIOC_REQBUFS with count 0) fails with EBUSY then, and changes
// nothing otherwise.
bool CanStreamFrom(const std::string& node);

}  // namespace gstplatform
