// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Why a camera's graph failed, judged from a plain account of the error: the first rule that
// matches wins.
#include <gtest/gtest.h>

#include "camera/FailureRules.h"

namespace {

using camera::FailureCause;
using camera::FailureInput;
using Kind = FailureInput::Kind;
using Code = FailureInput::ResourceCode;

// The rows fix an order of precedence. A node that is gone beats everything, then comes the busy
// code, then the words of the message or its details, then the not-found code. Words and codes
// count just for resource errors: "no node available" under Kind::Other stays Unknown.
TEST(FailureRules, ErrorsNameTheirCause) {
    struct Case {
        const char* what;
        // Filled by position: kind, code, two texts that are both searched for known words, and in
        // the last two rows a fifth value marking a node that is gone. Reordering the fields of
        // FailureInput would change what these rows mean.
        FailureInput input;
        FailureCause cause;
    };
    // clang-format off: one case a line, as a table reads
    const Case cases[] = {
        {"busy", {Kind::ResourceError, Code::Busy, "Device is busy", ""}, FailureCause::Busy},
        {"busy by its system error", {Kind::ResourceError, Code::Other, "Could not open device", "system error: Device or resource busy"}, FailureCause::Busy},
        {"no permission", {Kind::ResourceError, Code::Other, "Could not open device", "Permission denied"}, FailureCause::NoPermission},
        {"not permitted", {Kind::ResourceError, Code::Other, "Operation not permitted", ""}, FailureCause::NoPermission},
        {"no bandwidth: STREAMON refused", {Kind::ResourceError, Code::Other, "Failed to allocate required memory.", "No space left on device"}, FailureCause::NoBandwidth},
        {"no bandwidth", {Kind::ResourceError, Code::Other, "Failed to allocate required memory.", "Buffer pool activation failed"}, FailureCause::NoBandwidth},
        {"unplugged while open", {Kind::ResourceError, Code::Other, "", "No such device"}, FailureCause::NotConnected},
        {"no device node", {Kind::ResourceError, Code::Other, "Cannot identify device", "No such file or directory"}, FailureCause::NotConnected},
        {"PipeWire hung up", {Kind::ResourceError, Code::Other, "Connection reset by peer", ""}, FailureCause::NotConnected},
        {"a PipeWire node removed", {Kind::ResourceError, Code::Other, "stream error: no node available", ""}, FailureCause::NotConnected},
        {"not found by its code", {Kind::ResourceError, Code::NotFound, "The node went away", ""}, FailureCause::NotConnected},
        {"the busy code before any words", {Kind::ResourceError, Code::Busy, "No such device", "Permission denied"}, FailureCause::Busy},
        {"words before the not-found code", {Kind::ResourceError, Code::NotFound, "", "Permission denied"}, FailureCause::NoPermission},
        {"another resource failure", {Kind::ResourceError, Code::Other, "Something else", ""}, FailureCause::Unknown},
        {"not a resource error", {Kind::Other, Code::Other, "no node available", ""}, FailureCause::Unknown},
        {"not a resource error, whatever its code", {Kind::Other, Code::Busy, "", ""}, FailureCause::Unknown},
        {"a node that is gone, whatever the error", {Kind::Other, Code::Other, "Internal data stream error.", "", true}, FailureCause::NotConnected},
        {"a node that is gone outweighs busy", {Kind::ResourceError, Code::Busy, "Device is busy", "", true}, FailureCause::NotConnected},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(camera::CauseOfFailure(c.input), c.cause) << c.what;
}

// A start that could not complete: what the platform saw of the camera's source when it gave up,
// with or without an error of the source's own.
TEST(FailureRules, StartsThatCannotCompleteNameTheirCause) {
    using camera::Route;
    struct Case {
        const char* what;
        // Both can be true at once. The lack of a showable format then decides, because it
        // explains why the wait ran out.
        bool noShowableFormat, startTimedOut;
        // The route matters after a timeout: with nothing negotiated, PipeWire gives NotLinked,
        // while V4L2 gives NoPicture, since it has no link to wait for.
        std::optional<Route> route;
        // For a PipeWire start that timed out, a negotiated format separates a stream that was
        // linked but sent no picture from one that was never linked.
        bool formatNegotiated, deviceNodeGone;
        FailureCause cause;
    };
    // clang-format off: one case a line, as a table reads
    const Case cases[] = {
        {"PipeWire linked nothing within the wait", false, true, Route::PipeWire, false, false, FailureCause::NotLinked},
        {"PipeWire linked it, and no picture within the wait", false, true, Route::PipeWire, true, false, FailureCause::NoPicture},
        {"a V4L2 source still starting at the end of the wait", false, true, Route::V4l2, false, false, FailureCause::NoPicture},
        {"no format the program can show", true, false, Route::PipeWire, false, false, FailureCause::NoShowableFormat},
        {"no format to show outweighs the wait", true, true, Route::PipeWire, false, false, FailureCause::NoShowableFormat},
        {"a node that is gone outweighs them all", true, true, Route::PipeWire, false, true, FailureCause::NotConnected},
        {"an unlinked stream that did not time out", false, false, Route::PipeWire, false, false, FailureCause::Unknown},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The fields are set by name, and kind and code keep their defaults for the first check.
        // That check therefore judges the facts of the start alone, as when the source posted no
        // error of its own.
        FailureInput input;
        input.noShowableFormat = c.noShowableFormat;
        input.startTimedOut = c.startTimedOut;
        input.route = c.route;
        input.formatNegotiated = c.formatNegotiated;
        input.deviceNodeGone = c.deviceNodeGone;
        EXPECT_EQ(camera::CauseOfFailure(input), c.cause) << c.what;
        // The start's facts decide before any words of an error the source posted with them.
        input.kind = Kind::ResourceError;
        // Busy is the strongest of the error rules in the table of the test above, so it is the
        // hardest rival for the start's facts. For a PipeWire start that timed out unlinked, the
        // answer must stay NotLinked and not turn into Busy.
        input.code = Code::Busy;
        // The Unknown row is left out because no fact of the start decides it. Once the busy error
        // is added, the error rules apply and the cause would rightly become Busy.
        if (c.cause != FailureCause::Unknown) {
            EXPECT_EQ(camera::CauseOfFailure(input), c.cause) << c.what << ", with an error";
        }
    }
}

}  // namespace
