// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a GStreamer graph's streaming threads hand to the GUI thread: the renderer's newest frame
// (the camera's sample as it arrived, and the pane's picture made from it on the streaming
// thread) and the run's first failure, through one RunMailbox.

#include <memory>

#include "platform/gst/frames/HeldFrame.h"
#include "platform/quartz/RunMailbox.h"

namespace gstplatform {

using GraphMailbox = QuartzTypeLib::RunMailbox<HeldFrame>;

// A mailbox whose wake-ups are queued calls on the GUI thread.
std::shared_ptr<GraphMailbox> MakeGraphMailbox();

}  // namespace gstplatform
