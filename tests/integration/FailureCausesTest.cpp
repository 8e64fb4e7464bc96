// What a graph's error says about its camera, as the failure message words it.
#include <gtest/gtest.h>

#include "platform/gst/graph/FailureCauses.h"
#include "platform/gst/core/GstInit.h"

namespace {

using QuartzTypeLib::FailureCause;

TEST(FailureCauses, ErrorsNameTheirCause) {
    gstplatform::EnsureGstInitialized();
    struct Case {
        const char* what;
        GQuark domain;
        int code;
        const char* message;
        const char* debug;
        FailureCause cause;
    };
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

}  // namespace
