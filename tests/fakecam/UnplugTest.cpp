// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A fake camera pulled out while v4l2src streams it, and plugged back in.
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/PipelineHarness.h"

using namespace fakecamtest;
using fakecam::FakeCameras;

namespace {

// Streams a camera through v4l2src into an RGB appsink, takes the camera away by request or after
// a set number of frames, and checks both the error on the bus and that the same node streams
// again later. Each test first pulls frames, so the stream is running before the camera goes. The
// error is read before the old pipeline is stopped, and the old pipeline is stopped before a new
// one opens the node.
const char* kSink = " ! videoconvert ! video/x-raw,format=RGB ! appsink name=sink sync=false";

class Unplug : public testing::Test {
protected:
    void TearDown() override { FakeCameras::RemoveAll(); }

    // The error a running stream reports when its camera leaves.
    static void ExpectUnplugError(Pipeline& pipeline) {
        std::optional<BusError> error = pipeline.WaitForError(5000);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, GST_RESOURCE_ERROR);
        EXPECT_EQ(error->code, GST_RESOURCE_ERROR_READ) << error->Describe();
        EXPECT_EQ(error->message, "Could not read from resource.");
        // Passes when the text has no "poll error" at all, as both searches then give npos, or
        // when the first one reads "poll error 1: ". With "poll error 2: " alone, npos meets a
        // real position and the check fails.
        EXPECT_EQ(error->debug.find("poll error 1: "), error->debug.find("poll error"))
            << error->debug;
    }

    static bool Streams(const std::string& node) {
        Pipeline pipeline("v4l2src device=" + node + kSink);
        pipeline.Play();
        // The result of Play is not looked at: a pipeline that cannot start shows up as too few
        // frames. The size is tested first, which keeps frames[1] in range.
        std::vector<Frame> frames = pipeline.Pull(2, 5000);
        return frames.size() == 2 && ShowsPattern(frames[1]);
    }
};

TEST_F(Unplug, MidStreamFailsTheStreamAndAReplugStreamsAgain) {
    std::string node = FakeCameras::AddCamera("cam", {});
    {
        // The inner scope destroys this pipeline, and so closes the camera, before Streams opens
        // the node again.
        Pipeline pipeline("v4l2src device=" + node + kSink);
        pipeline.Play();
        ASSERT_EQ(pipeline.Pull(3, 5000).size(), 3u);
        FakeCameras::Unplug("cam");
        ExpectUnplugError(pipeline);
    }
    EXPECT_FALSE(Streams(node)) << "no camera, no stream";
    FakeCameras::Replug("cam");
    EXPECT_TRUE(Streams(node));
}

TEST_F(Unplug, AQuickReplugIsStillANewDevice) {
    std::string node = FakeCameras::AddCamera("cam", {});
    Pipeline pipeline("v4l2src device=" + node + kSink);
    pipeline.Play();
    ASSERT_EQ(pipeline.Pull(2, 5000).size(), 2u);
    // Out and in again between two frames: the running stream belonged to the old device.
    FakeCameras::Unplug("cam");
    FakeCameras::Replug("cam");
    ExpectUnplugError(pipeline);
    pipeline.Stop();
    EXPECT_TRUE(Streams(node));
}

TEST_F(Unplug, TheCameraUnplugsItselfAfterNFramesAndComesBack) {
    std::string node = FakeCameras::AddCamera("cam", {"unplug_after=4", "replug_ms=300"});
    Pipeline pipeline("v4l2src device=" + node + kSink);
    pipeline.Play();
    // Asking for more frames than the camera gives proves that it stops at four. The missing fifth
    // frame ends the pull after 3 s at most.
    EXPECT_EQ(pipeline.Pull(10, 3000).size(), 4u);
    ExpectUnplugError(pipeline);
    pipeline.Stop();
    struct stat status;
    bool back = false;
    // Polls every 10 ms for up to about 3 s, ten times the configured 300 ms. lstat looks at the
    // node's path itself and does not follow a symbolic link.
    for (int i = 0; i < 300 && !back; ++i, g_usleep(10000))
        back = lstat(node.c_str(), &status) == 0;
    ASSERT_TRUE(back) << "the node returns after replug_ms";
    EXPECT_TRUE(Streams(node));
}

}  // namespace
