// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/FailureInputs.h"

#include <sys/stat.h>

#include <cerrno>

namespace gstplatform {

namespace {

// The number means something only within the GST_RESOURCE_ERROR domain, as other domains reuse the
// same values, so the caller checks the domain first. GST_RESOURCE_ERROR_OPEN_READ, for one,
// becomes Other.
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

bool NodeIsGone(const std::string& deviceNode) {
    struct stat status;
    return !deviceNode.empty() && ::stat(deviceNode.c_str(), &status) != 0 && errno == ENOENT;
}

// The details of a start's error: the facts, under names of this program's own.
constexpr const char* kStartDetails = "stillframe-start";
// StartFailureDetails writes these field names and FailureInputOf reads them back, so both must
// use the same constants.
constexpr const char* kNoShowableFormat = "no-showable-format";
constexpr const char* kTimedOut = "timed-out";
constexpr const char* kRoute = "route";  // "v4l2" or "pipewire", when known
constexpr const char* kFormatNegotiated = "format-negotiated";

// A field that is absent or not a boolean reads as false.
bool Flag(const GstStructure* details, const char* name) {
    gboolean value = FALSE;
    return gst_structure_get_boolean(details, name, &value) && value;
}

// Shared by FailureInputOf and CauseOfStart, so facts that travelled in a message fill the account
// just as facts given directly do.
void AddStartFacts(camera::FailureInput& input, const StartFacts& facts) {
    input.noShowableFormat = facts.noShowableFormat;
    input.startTimedOut = facts.timedOut;
    input.route = facts.route;
    input.formatNegotiated = facts.formatNegotiated;
}

}  // namespace

camera::FailureInput FailureInputOf(const GError* error, const char* debug,
                                    const std::string& deviceNode, const GstStructure* details) {
    camera::FailureInput input;
    input.deviceNodeGone = NodeIsGone(deviceNode);
    // Details under another structure name are passed over, and the start fields then keep their
    // defaults.
    if (details && gst_structure_has_name(details, kStartDetails)) {
        StartFacts facts{Flag(details, kNoShowableFormat), Flag(details, kTimedOut), std::nullopt,
                         Flag(details, kFormatNegotiated)};
        // Without the field the route stays nullopt; a string other than "pipewire" reads as V4l2.
        if (const gchar* route = gst_structure_get_string(details, kRoute))
            facts.route =
                g_str_equal(route, "pipewire") ? camera::Route::PipeWire : camera::Route::V4l2;
        AddStartFacts(input, facts);
    }
    // The node check and the start's facts are already in the account here, so they count even
    // without an error.
    if (!error) return input;
    if (error->domain == GST_RESOURCE_ERROR) {
        input.kind = camera::FailureInput::Kind::ResourceError;
        input.code = ResourceCodeOf(error->code);
    }
    // Either text may be null, which a std::string cannot be assigned from.
    if (error->message) input.message = error->message;
    if (debug) input.debug = debug;
    return input;
}

camera::FailureCause CauseOfError(const GError* error, const char* debug,
                                  const std::string& deviceNode, const GstStructure* details) {
    return camera::CauseOfFailure(FailureInputOf(error, debug, deviceNode, details));
}

// A timed-out PipeWire start with no other flag gives timed-out TRUE, the other two booleans FALSE
// and route "pipewire"; FailureInputOf turns that back into the same facts.
GstStructure* StartFailureDetails(const StartFacts& facts) {
    GstStructure* details = gst_structure_new(
        kStartDetails, kNoShowableFormat, G_TYPE_BOOLEAN, gboolean(facts.noShowableFormat),
        kTimedOut, G_TYPE_BOOLEAN, gboolean(facts.timedOut), kFormatNegotiated, G_TYPE_BOOLEAN,
        gboolean(facts.formatNegotiated), nullptr);
    // An unknown route is left out rather than written as some value, so the reader gets nullopt
    // again.
    if (facts.route)
        gst_structure_set(details, kRoute, G_TYPE_STRING,
                          facts.route == camera::Route::PipeWire ? "pipewire" : "v4l2", nullptr);
    return details;
}

// No error and no device node take part: the account's other fields keep their defaults.
camera::FailureCause CauseOfStart(const StartFacts& facts) {
    camera::FailureInput input;
    AddStartFacts(input, facts);
    return camera::CauseOfFailure(input);
}

}  // namespace gstplatform
