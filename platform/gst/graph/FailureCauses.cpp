/*
 * Turns a GError, its debug text and a device path into a camera::FailureInput and has
 * camera::CauseOfFailure judge it. CauseOfError gets its account from FailureInputOf, which looks
 * up the node first and then copies what the error holds. Nothing is kept between calls, so each
 * one reads the file system anew.
 */
#include "platform/gst/graph/FailureCauses.h"

#include <sys/stat.h>

#include <cerrno>

namespace gstplatform {

namespace {

camera::FailureInput::ResourceCode ResourceCodeOf(int code) {
    switch (code) {
        case GST_RESOURCE_ERROR_BUSY:
            return camera::FailureInput::ResourceCode::Busy;
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return camera::FailureInput::ResourceCode::NotFound;
        default:
            return camera::FailureInput::ResourceCode::Other;
    }
}

// Only ENOENT counts as gone: a stat that fails with EACCES gives false, and so does an empty
// path.
bool NodeIsGone(const std::string& deviceNode) {
    struct stat status;
    return !deviceNode.empty() && ::stat(deviceNode.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

camera::FailureInput FailureInputOf(const GError* error, const char* debug,
                                    const std::string& deviceNode) {
    camera::FailureInput input;
    input.deviceNodeGone = NodeIsGone(deviceNode);
    if (!error) return input;
    if (error->domain == GST_RESOURCE_ERROR) {
        input.kind = camera::FailureInput::Kind::ResourceError;
        input.code = ResourceCodeOf(error->code);
    }
    if (error->message) input.message = error->message;
    if (debug) input.debug = debug;
    return input;
}

camera::FailureCause CauseOfError(const GError* error, const char* debug,
                                  const std::string& deviceNode) {
    return camera::CauseOfFailure(FailureInputOf(error, debug, deviceNode));
}

}  // namespace gstplatform
