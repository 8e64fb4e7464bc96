// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A camera reached through PipeWire: pipewiresrc on the camera's node, then the capsfilter that
// fixes the chosen format, behind the same "Capture" pin as any camera. When the node goes away
// or PipeWire stops while the camera runs, the source posts a "not found" error, which the graph
// reports as an unplugged camera. A start that PipeWire does not complete within the start wait
// fails then (PipeWireStartWatch). GUI thread.

#include <gst/gst.h>

#include <memory>
#include <string>

#include "platform/gst/cameras/CaptureSource.h"

namespace gstplatform {

// `v4l2Node` is the V4L2 device behind the node when known (its controls are set there), else
// empty. `discovery` found the node and tells when it goes (none without it). nullptr when
// pipewiresrc cannot be made.
std::unique_ptr<CaptureSource> MakePipeWireSource(const std::string& cameraName,
                                                  const std::shared_ptr<GstDevice>& node,
                                                  const std::string& v4l2Node,
                                                  CameraDiscovery* discovery);

}  // namespace gstplatform
