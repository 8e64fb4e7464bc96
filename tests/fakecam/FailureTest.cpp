// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How GStreamer's v4l2src reports each way a fake camera fails to start, exactly as on a real
// USB camera: the error's domain, code, message and the errno in its debug text.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/PipelineHarness.h"

using namespace fakecamtest;
using fakecam::FakeCameras;
using fakecam::StreamingProcess;

namespace {

// Who else streams the camera when the test starts it.
enum class Holder { Nobody, PipelineHere, OtherProcess };

struct FailureCase {
    const char* name;
    std::vector<std::string> conf;
    Holder holder;
    GstResourceError code;
    const char* message;  // %s is the device node
    const char* debug;    // a part of the debug text
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

std::string WithNode(const char* format, const std::string& node) {
    std::string text = format;
    auto at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, node);
}

class Failure : public testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { FakeCameras::RemoveAll(); }
};

TEST_P(Failure, ReachesTheBusAsOnARealCamera) {
    const FailureCase& c = GetParam();
    std::string node = FakeCameras::AddCamera("cam", c.conf);
    std::unique_ptr<Pipeline> holder;
    std::unique_ptr<StreamingProcess> other;
    if (c.holder == Holder::PipelineHere) {
        holder = std::make_unique<Pipeline>("v4l2src device=" + node + " ! fakesink");
        holder->Play();
    } else if (c.holder == Holder::OtherProcess) {
        other = std::make_unique<StreamingProcess>("cam");
    }
    if (c.holder != Holder::Nobody) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!FakeCameras::IsBusy("cam") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(FakeCameras::IsBusy("cam")) << (other ? other->Output() : "");
    }

    Pipeline pipeline("v4l2src device=" + node + " ! fakesink");
    pipeline.Play();
    std::optional<BusError> error = pipeline.WaitForError(5000);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, GST_RESOURCE_ERROR) << error->Describe();
    EXPECT_EQ(error->code, c.code) << error->Describe();
    EXPECT_EQ(error->message, WithNode(c.message, node));
    EXPECT_NE(error->debug.find(c.debug), std::string::npos) << error->debug;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Failure,
    testing::Values(
        // uvcvideo lets one open set the format; every other gets EBUSY at S_FMT.
        FailureCase{"BusyAtSetFormat",
                    {"fail=busy_sfmt"},
                    Holder::Nobody,
                    GST_RESOURCE_ERROR_BUSY,
                    "Device '%s' is busy",
                    "Call to S_FMT failed for YUYV @ 640x480: Device or resource busy"},
        FailureCase{"BusyBecauseThisProcessStreamsIt",
                    {},
                    Holder::PipelineHere,
                    GST_RESOURCE_ERROR_BUSY,
                    "Device '%s' is busy",
                    "Call to S_FMT failed for YUYV @ 640x480: Device or resource busy"},
        FailureCase{"BusyBecauseAnotherProcessStreamsIt",
                    {},
                    Holder::OtherProcess,
                    GST_RESOURCE_ERROR_BUSY,
                    "Device '%s' is busy",
                    "Call to S_FMT failed for YUYV @ 640x480: Device or resource busy"},
        FailureCase{"BusyAtOpen",
                    {"fail=busy_open"},
                    Holder::Nobody,
                    GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                    "Could not open device '%s' for reading and writing.",
                    "system error: Device or resource busy"},
        FailureCase{"PermissionDenied",
                    {"fail=eacces_open"},
                    Holder::Nobody,
                    GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                    "Could not open device '%s' for reading and writing.",
                    "system error: Permission denied"},
        // STREAMON runs while the buffer pool activates: the cause is only in the debug log.
        FailureCase{"NoUsbBandwidth",
                    {"fail=streamon_enospc"},
                    Holder::Nobody,
                    GST_RESOURCE_ERROR_SETTINGS,
                    "Failed to allocate required memory.",
                    "Buffer pool activation failed"},
        FailureCase{"MetadataNode",
                    {"fail=metadata_only"},
                    Holder::Nobody,
                    GST_RESOURCE_ERROR_NOT_FOUND,
                    "Device '%s' is not a capture device.",
                    "Capabilities: 0x"},
        // A description without one usable format makes a camera that cannot open (ENXIO).
        FailureCase{"NoUsableFormat",
                    {"formats=H264:1920x1080@30"},
                    Holder::Nobody,
                    GST_RESOURCE_ERROR_OPEN_READ_WRITE,
                    "Could not open device '%s' for reading and writing.",
                    "system error: No such device or address"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(FailureWithoutNode, IsNotFound) {
    std::string node = FakeCameras::Node("never-plugged");
    Pipeline pipeline("v4l2src device=" + node + " ! fakesink");
    pipeline.Play();
    std::optional<BusError> error = pipeline.WaitForError(5000);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, GST_RESOURCE_ERROR_NOT_FOUND) << error->Describe();
    EXPECT_EQ(error->message, "Cannot identify device '" + node + "'.");
    EXPECT_NE(error->debug.find("No such file or directory"), std::string::npos);
}

// A camera that streams but never finishes a frame: GStreamer reports no error; the pipeline
// stays on its way to PLAYING, as the sink completes that change only with a first frame.
TEST(SilentCamera, NeverReachesPlayingAndReportsNothing) {
    std::string node = FakeCameras::AddCamera("silent", {"fail=silent"});
    Pipeline pipeline("v4l2src device=" + node +
                      " ! videoconvert ! video/x-raw,format=RGB ! appsink name=sink sync=false");
    pipeline.Play();
    EXPECT_TRUE(pipeline.Pull(1, 1500).empty());
    GstState state, pending;
    EXPECT_EQ(gst_element_get_state(pipeline.Get(), &state, &pending, 0), GST_STATE_CHANGE_ASYNC);
    EXPECT_EQ(state, GST_STATE_PAUSED);
    EXPECT_EQ(pending, GST_STATE_PLAYING);
    EXPECT_FALSE(pipeline.WaitForError(0).has_value());
    FakeCameras::RemoveAll();
}

}  // namespace
