#pragma once
// Tells why a graph failed from the error a GStreamer element posted: the error's domain and
// code, and the system error that GStreamer's v4l2 elements write into the debug text (the
// message alone often hides it: a refused STREAMON reads "Failed to allocate required memory").
// Any thread.

#include <gst/gst.h>

#include <string>

#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

// `debug` may be null. `deviceNode` is the camera's node when the error came from a camera
// source, else empty: a node that no longer exists means the camera is gone, whatever the error.
QuartzTypeLib::FailureCause CauseOfError(const GError* error, const char* debug,
                                         const std::string& deviceNode);

}  // namespace gstplatform
