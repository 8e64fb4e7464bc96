#pragma once
// Tells why a graph failed from the error a GStreamer element posted: puts the error's domain and
// code, its message, the debug text (where GStreamer's v4l2 elements write the system error) and
// whether the camera's device node still exists into the camera policy's plain account, which
// camera::CauseOfFailure judges. Any thread.

#include <gst/gst.h>

#include <string>

#include "camera/FailureCauses.h"

namespace gstplatform {

// The plain account of `error`. `debug` may be null. `deviceNode` is the camera's node when the
// error came from a camera source, else empty; it is looked up on the file system now.
camera::FailureInput FailureInputOf(const GError* error, const char* debug,
                                    const std::string& deviceNode);

// camera::CauseOfFailure of that account.
camera::FailureCause CauseOfError(const GError* error, const char* debug,
                                  const std::string& deviceNode);

}  // namespace gstplatform
