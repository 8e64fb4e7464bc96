#include "platform/gst/graph/FailureCauses.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace gstplatform {

using QuartzTypeLib::FailureCause;

namespace {

struct CauseRule {
    int code;           // a GstResourceError code, or -1 for any
    const char* words;  // in the message or debug text, or nullptr for any
    FailureCause cause;
};

// First match wins. The words are strerror() texts and GStreamer's own debug texts.
constexpr CauseRule kResourceRules[] = {
    {GST_RESOURCE_ERROR_BUSY, nullptr, FailureCause::Busy},
    {-1, "Device or resource busy", FailureCause::Busy},
    {-1, "Permission denied", FailureCause::NoPermission},
    {-1, "Operation not permitted", FailureCause::NoPermission},
    {-1, "No space left on device", FailureCause::NoBandwidth},
    // A USB camera refuses STREAMON with ENOSPC when the bus cannot carry the format; GStreamer
    // reports only that its buffer pool could not start.
    {-1, "Buffer pool activation failed", FailureCause::NoBandwidth},
    {-1, "No such device", FailureCause::NotConnected},
    {-1, "No such file or directory", FailureCause::NotConnected},
    {-1, "Connection reset by peer", FailureCause::NotConnected},
    // pipewiresrc, when the camera's node is removed: at times this reaches the bus before the
    // graph's own word that the node went away.
    {-1, "no node available", FailureCause::NotConnected},
    {GST_RESOURCE_ERROR_NOT_FOUND, nullptr, FailureCause::NotConnected},
};

bool Mentions(const GError* error, const char* debug, const char* words) {
    return (error->message && std::strstr(error->message, words)) ||
           (debug && std::strstr(debug, words));
}

}  // namespace

FailureCause CauseOfError(const GError* error, const char* debug, const std::string& deviceNode) {
    struct stat status;
    if (!deviceNode.empty() && ::stat(deviceNode.c_str(), &status) != 0 && errno == ENOENT)
        return FailureCause::NotConnected;
    if (!error || error->domain != GST_RESOURCE_ERROR) return FailureCause::Unknown;
    for (const CauseRule& rule : kResourceRules) {
        if (rule.code >= 0 && rule.code != error->code) continue;
        if (rule.words && !Mentions(error, debug, rule.words)) continue;
        return rule.cause;
    }
    return FailureCause::Unknown;
}

}  // namespace gstplatform
