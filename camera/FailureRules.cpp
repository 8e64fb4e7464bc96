// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The failure-cause rule table: first match wins.
#include "camera/FailureRules.h"

#include <optional>

namespace camera {

namespace {

using Code = FailureInput::ResourceCode;

struct CauseRule {
    std::optional<Code> code;  // the resource error's code, or any
    const char* words;         // in the message or debug text, or nullptr for any
    FailureCause cause;
};

// First match wins. The words are strerror() texts and GStreamer's own debug texts.
const CauseRule kResourceRules[] = {
    {Code::Busy, nullptr, FailureCause::Busy},
    {std::nullopt, "Device or resource busy", FailureCause::Busy},
    {std::nullopt, "Permission denied", FailureCause::NoPermission},
    {std::nullopt, "Operation not permitted", FailureCause::NoPermission},
    {std::nullopt, "No space left on device", FailureCause::NoBandwidth},
    // A USB camera refuses STREAMON with ENOSPC when the bus cannot carry the format; GStreamer
    // reports only that its buffer pool could not start.
    {std::nullopt, "Buffer pool activation failed", FailureCause::NoBandwidth},
    {std::nullopt, "No such device", FailureCause::NotConnected},
    {std::nullopt, "No such file or directory", FailureCause::NotConnected},
    {std::nullopt, "Connection reset by peer", FailureCause::NotConnected},
    // pipewiresrc, when the camera's node is removed: at times this reaches the bus before the
    // graph's own word that the node went away.
    {std::nullopt, "no node available", FailureCause::NotConnected},
    {Code::NotFound, nullptr, FailureCause::NotConnected},
};

// The failures of a start that cannot complete, before any error's words. First match wins.
struct StartRule {
    bool (*applies)(const FailureInput& input);
    FailureCause cause;
};

const StartRule kStartRules[] = {
    {[](const FailureInput& in) { return in.deviceNodeGone; }, FailureCause::NotConnected},
    {[](const FailureInput& in) { return in.noShowableFormat; }, FailureCause::NoShowableFormat},
    // PipeWire links a stream to its camera only through a session manager (WirePlumber); with
    // none running the stream waits, unlinked and without a format, for as long as it is let.
    {[](const FailureInput& in) {
         return in.startTimedOut && in.route == Route::PipeWire && !in.formatNegotiated;
     },
     FailureCause::NotLinked},
    // Linked, with a format, and still not streaming.
    {[](const FailureInput& in) { return in.startTimedOut; }, FailureCause::NoPicture},
};

bool Mentions(const FailureInput& input, const char* words) {
    return input.message.find(words) != std::string::npos ||
           input.debug.find(words) != std::string::npos;
}

}  // namespace

FailureCause CauseOfFailure(const FailureInput& input) {
    for (const StartRule& rule : kStartRules)
        if (rule.applies(input)) return rule.cause;
    if (input.kind != FailureInput::Kind::ResourceError) return FailureCause::Unknown;
    for (const CauseRule& rule : kResourceRules) {
        if (rule.code && *rule.code != input.code) continue;
        if (rule.words && !Mentions(input, rule.words)) continue;
        return rule.cause;
    }
    return FailureCause::Unknown;
}

}  // namespace camera
