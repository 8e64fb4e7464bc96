// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a GStreamer error says to the camera policy: the error's domain and code, its texts, and
// whether the camera's device node still exists; and the cause judged from that, as the failure
// message words it.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/graph/FailureInputs.h"
#include "tests/doubles/TempFolder.h"

namespace {

using camera::FailureCause;
using camera::FailureInput;

// GStreamer's error domains are registered by its initialisation.
class FailureCauses : public ::testing::Test {
protected:
    void SetUp() override { gstplatform::EnsureGstInitialized(); }
};

// Builds a GError per row, turns it into a FailureInput and compares the fields. Domain and code
// have to be read together, since GStreamer numbers its codes separately in each domain: BUSY is 4
// among the resource errors, and 4 means something else among the stream errors. The last row
// passes that number under the stream domain and expects Other for both kind and code.
TEST_F(FailureCauses, AGStreamerErrorBecomesThePlainAccount) {
    struct Case {
        const char* what;
        GQuark domain;
        int code;
        const char* debug;
        FailureInput::Kind kind;
        FailureInput::ResourceCode resourceCode;
    };
    const Case cases[] = {
        {"busy", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "Device or resource busy",
         FailureInput::Kind::ResourceError, FailureInput::ResourceCode::Busy},
        {"not found", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, nullptr,
         FailureInput::Kind::ResourceError, FailureInput::ResourceCode::NotFound},
        {"another resource error", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, "detail",
         FailureInput::Kind::ResourceError, FailureInput::ResourceCode::Other},
        {"a stream error with a resource error's code number", GST_STREAM_ERROR,
         GST_RESOURCE_ERROR_BUSY, nullptr, FailureInput::Kind::Other,
         FailureInput::ResourceCode::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GError* error = g_error_new_literal(c.domain, c.code, "the message");
        const FailureInput input = gstplatform::FailureInputOf(error, c.debug, "");
        // Freed before the checks, so the account must hold its own copy of the message and not
        // point into the error. FailureInputOf leaves the error to its caller.
        g_error_free(error);
        EXPECT_EQ(input.kind, c.kind);
        EXPECT_EQ(input.code, c.resourceCode);
        EXPECT_EQ(input.message, "the message");
        EXPECT_EQ(input.debug, c.debug ? c.debug : "");
        EXPECT_FALSE(input.deviceNodeGone);
    }
    // No error at all is accepted too: it counts as Other, with an empty message.
    const FailureInput none = gstplatform::FailureInputOf(nullptr, nullptr, "");
    EXPECT_EQ(none.kind, FailureInput::Kind::Other);
    EXPECT_TRUE(none.message.empty());
}

TEST_F(FailureCauses, ANodeIsGoneOnlyWhenItNoLongerExists) {
    fakes::TempFolder folder;
    const std::string present = folder.File("video0");
    // An empty plain file is enough to stand for the node, as existence is what counts here, not
    // the kind of file. The error is null in these calls, so the result rests on the path alone.
    std::ofstream(present) << "";
    EXPECT_FALSE(gstplatform::FailureInputOf(nullptr, nullptr, present).deviceNodeGone);
    EXPECT_TRUE(
        gstplatform::FailureInputOf(nullptr, nullptr, folder.File("video9")).deviceNodeGone);
    EXPECT_FALSE(gstplatform::FailureInputOf(nullptr, nullptr, "").deviceNodeGone)
        << "no node: nothing to be gone";
}

TEST_F(FailureCauses, ErrorsNameTheirCause) {
    struct Case {
        const char* what;
        GQuark domain;
        int code;
        const char* message;
        const char* debug;
        FailureCause cause;
    };
    // The second, third and fourth rows share their domain and code, so only their texts tell them
    // apart. The last row repeats the third's "no node available" under the stream domain and
    // stays Unknown: there the words do not count.
    const Case cases[] = {
        {"busy", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "Device is busy", nullptr,
         FailureCause::Busy},
        {"no bandwidth", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_FAILED,
         "Failed to allocate required memory.", "Buffer pool activation failed",
         FailureCause::NoBandwidth},
        {"a PipeWire node removed", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_FAILED,
         "stream error: no node available", nullptr, FailureCause::NotConnected},
        {"another resource failure", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_FAILED,
         "Something else", nullptr, FailureCause::Unknown},
        {"not a resource error", GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, "no node available",
         nullptr, FailureCause::Unknown},
    };
    for (const Case& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, c.message);
        EXPECT_EQ(gstplatform::CauseOfError(error, c.debug, ""), c.cause) << c.what;
        g_error_free(error);
    }
}

// A source that gives up on its start posts what it saw in its error's details: they reach the
// plain account whole, and only details of that name count.
TEST_F(FailureCauses, AStartsFactsTravelInTheErrorsDetails) {
    using camera::Route;
    // Fields a row leaves out keep the defaults of StartFacts, and those must survive the trip
    // too. The first row is used again after the loop, so it has to stay a PipeWire start that
    // timed out before a format was negotiated.
    const gstplatform::StartFacts cases[] = {
        {.timedOut = true, .route = Route::PipeWire, .formatNegotiated = false},
        {.timedOut = true, .route = Route::PipeWire, .formatNegotiated = true},
        {.noShowableFormat = true, .route = Route::V4l2},
        {.timedOut = true},
    };
    gstplatform::ErrorPtr error(
        g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, "gave up"));
    for (const gstplatform::StartFacts& facts : cases) {
        gstplatform::StructurePtr details(gstplatform::StartFailureDetails(facts));
        const FailureInput input =
            gstplatform::FailureInputOf(error.get(), nullptr, "", details.get());
        EXPECT_EQ(input.noShowableFormat, facts.noShowableFormat);
        EXPECT_EQ(input.startTimedOut, facts.timedOut);
        EXPECT_EQ(input.route, facts.route);
        EXPECT_EQ(input.formatNegotiated, facts.formatNegotiated);
        // The cause judged after the trip through the details must equal the one judged from the
        // facts directly.
        EXPECT_EQ(camera::CauseOfFailure(input), gstplatform::CauseOfStart(facts));
    }
    gstplatform::StructurePtr unlinked(gstplatform::StartFailureDetails(cases[0]));
    // Timed out on PipeWire with no format negotiated: the details make this NotLinked, although
    // the error itself only says OPEN_READ.
    EXPECT_EQ(gstplatform::CauseOfError(error.get(), nullptr, "", unlinked.get()),
              FailureCause::NotLinked);
    // Holds a true "timed-out" field, yet under another structure name, so the field is ignored.
    // The closing nullptr ends the field list that gst_structure_new reads.
    gstplatform::StructurePtr other(
        gst_structure_new("other-details", "timed-out", G_TYPE_BOOLEAN, TRUE, nullptr));
    EXPECT_FALSE(gstplatform::FailureInputOf(error.get(), nullptr, "", other.get()).startTimedOut);
}

}  // namespace
