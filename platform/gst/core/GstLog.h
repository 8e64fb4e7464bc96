// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The GStreamer backend's log. Failures and refusals, with their GStreamer or errno cause, go to
// the program's log under the subject "gst" (stillframe.graph for the graph, stillframe.camera
// for the cameras, stillframe.settings for their profiles). The backend's own traces go to
// GStreamer's debug log, category "stillframe" (GST_DEBUG=stillframe:5). Any thread.

#include <gst/gst.h>

#include "platform/toolkit/Logging.h"

namespace gstplatform {

inline constexpr logging::Logger kGraphLog{logging::Area::Graph, "gst"};
inline constexpr logging::Logger kCameraLog{logging::Area::Camera, "gst"};
inline constexpr logging::Logger kSettingsLog{logging::Area::Settings, "gst"};

// The backend's GStreamer debug category, made on first use.
GstDebugCategory* TraceCategory();

}  // namespace gstplatform

// A line of the backend's own trace: printf-style, at GStreamer's INFO level.
#define STILLFRAME_TRACE(...) GST_CAT_INFO(gstplatform::TraceCategory(), __VA_ARGS__)
