// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Tells why a graph failed from the error a GStreamer element posted: puts the error's domain and
// code, its message, the debug text (where GStreamer's v4l2 elements write the system error) and
// whether the camera's device node still exists into the camera policy's plain account, which
// camera::CauseOfFailure judges. Any thread.

#include <gst/gst.h>

#include <optional>
#include <string>

#include "camera/FailureRules.h"

namespace gstplatform {

// The plain account of `error`. `debug` may be null. `deviceNode` is the camera's node when the
// error came from a camera source, else empty; it is looked up on the file system now.
// `details`, the error message's details, may carry a start's facts (StartFailureDetails).
camera::FailureInput FailureInputOf(const GError* error, const char* debug,
                                    const std::string& deviceNode,
                                    const GstStructure* details = nullptr);

// camera::CauseOfFailure of that account.
camera::FailureCause CauseOfError(const GError* error, const char* debug,
                                  const std::string& deviceNode,
                                  const GstStructure* details = nullptr);

// What a camera's source saw of a start that could not complete.
struct StartFacts {
    bool noShowableFormat = false;
    bool timedOut = false;
    std::optional<camera::Route> route = std::nullopt;
    bool formatNegotiated = false;
};

// The details of an error message that a source posts about its start (new, owned by the
// caller until given to the message).
GstStructure* StartFailureDetails(const StartFacts& facts);

// camera::CauseOfFailure of a start's facts alone.
camera::FailureCause CauseOfStart(const StartFacts& facts);

}  // namespace gstplatform
