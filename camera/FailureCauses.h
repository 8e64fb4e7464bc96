#pragma once
// Decides why a camera's graph failed, from a plain account of the error: a first-match rule
// table over the error's kind and code and the system error texts in its message and debug
// text (a refused STREAMON reads "Failed to allocate required memory" in the message; only the
// debug text names the cause). Pure, any thread.

#include <string>

#include "camera/FailureCause.h"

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
};

// A node that is gone means the camera is gone, whatever the error says; else the first rule
// that matches a resource error; else Unknown.
FailureCause CauseOfFailure(const FailureInput& input);

}  // namespace camera
