// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides why a camera's graph failed, from a plain account of the error: a first-match rule
// table over the error's kind and code and the system error texts in its message and debug
// text (a refused STREAMON reads "Failed to allocate required memory" in the message; only the
// debug text names the cause). Pure, any thread.

#include <chrono>
#include <optional>
#include <string>

#include "camera/CaptureRoute.h"
#include "camera/FailureCause.h"
#include "camera/StartWait.h"

namespace camera {

// What the platform saw, with nothing of the platform in it.
struct FailureInput {
    enum class Kind {
        ResourceError,  // the camera's device or node refused or failed
        Other,          // a stream, format or internal error: no camera cause to tell
    };
    // The resource errors whose code alone tells the cause.
    enum class ResourceCode { Busy, NotFound, Other };

    Kind kind = Kind::Other;
    ResourceCode code = ResourceCode::Other;  // for a resource error
    std::string message;                      // the error's own text
    std::string debug;                        // the platform's detail, often a strerror() text
    // The error came from a camera whose device node no longer exists.
    bool deviceNodeGone = false;

    // The camera lists formats, none of which the program can show (PipeWire names no pixel
    // layout for them, or they are neither raw video nor JPEG).
    bool noShowableFormat = false;
    // The start wait ran out while the camera's source was still starting.
    bool startTimedOut = false;
    // The route the camera was reached on, when the failure concerns a camera's start.
    std::optional<Route> route = std::nullopt;
    // The camera's source had agreed a format with the camera (through PipeWire: its stream was
    // linked to the camera's node).
    bool formatNegotiated = false;
};

// A node that is gone means the camera is gone, whatever the error says; then the rules of a
// start that could not complete; else the first rule that matches a resource error; else
// Unknown.
FailureCause CauseOfFailure(const FailureInput& input);

}  // namespace camera
