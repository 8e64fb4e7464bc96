// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start/stop cycles of v4l2src on a fake camera and what they leave behind.
//
// GStreamer 1.22.0 (Debian 12) orphans v4l2src's buffer pool at every stop when the driver
// reports V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS, as videobuf2 does for every camera since Linux
// 5.0, and gst_v4l2_object_stop then keeps one reference to the pool too many (fixed upstream in
// 1.22.1). The pool never goes: its duplicate of the device fd, the sockets of its two GstPolls
// and the element itself stay, whether or not anything downstream held a buffer. With
// GST_V4L2_FORCE_DRAIN set, v4l2src does not orphan the pool and releases it; then only a buffer
// still held downstream keeps the pool, the device open and the camera busy, until it is let go.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/PipelineHarness.h"

using namespace fakecamtest;
using fakecam::FakeCameras;

namespace {

class Cycles : public testing::Test {
protected:
    void SetUp() override { node_ = FakeCameras::AddCamera("cycled", {}); }
    void TearDown() override { FakeCameras::RemoveAll(); }

    // Starts a pipeline, waits for its first frame, stops and releases it. Unless it returns
    // that frame (`keep`), it waits until the camera is free again: the pool goes with the
    // pipeline's last reference, which a GStreamer thread may drop a moment after ours.
    GstSample* Cycle(const char* ioMode, bool keep = false) {
        GstSample* sample;
        {
            Pipeline pipeline(std::string("v4l2src io-mode=") + ioMode + " device=" + node_ +
                              " ! appsink name=sink sync=false max-buffers=1 drop=true");
            pipeline.Play();
            GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline.Get()), "sink");
            sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
            gst_object_unref(sink);
            EXPECT_NE(sample, nullptr) << pipeline.WaitForError(0).value_or(BusError{}).Describe();
            pipeline.Stop();
        }
        if (keep) return sample;
        if (sample) gst_sample_unref(sample);
        EXPECT_TRUE(WaitUntilFree());
        return nullptr;
    }

    static bool WaitUntilFree() {
        for (int i = 0; i < 200 && FakeCameras::IsBusy("cycled"); ++i) g_usleep(10000);
        return !FakeCameras::IsBusy("cycled");
    }

    std::string node_;
};

// Unsets an environment variable until the end of the scope, then puts it back: the tests that
// run after, in the same process, expect it.
class WithoutVariable {
public:
    explicit WithoutVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
        unsetenv(name);
    }
    ~WithoutVariable() {
        if (value_) setenv(name_, value_->c_str(), 1);
    }
    WithoutVariable(const WithoutVariable&) = delete;
    WithoutVariable& operator=(const WithoutVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

const char* V4l2PluginVersion() {
    GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), "video4linux2");
    static std::string version;
    if (plugin) {
        version = gst_plugin_get_version(plugin);
        gst_object_unref(plugin);
    }
    return version.c_str();
}

// The test main sets GST_V4L2_FORCE_DRAIN for every test.
TEST_F(Cycles, FiftyLeaveNoDescriptorWhenThePoolIsDrained) {
    for (const char* mode : {"mmap", "dmabuf"}) {
        Cycle(mode);  // GStreamer's one-time descriptors come with the first run
        const int before = OpenFileCount();
        for (int i = 0; i < 50; ++i) Cycle(mode);
        EXPECT_EQ(OpenFileCount(), before) << mode;
        EXPECT_FALSE(FakeCameras::IsBusy("cycled")) << mode;
    }
}

TEST_F(Cycles, AHeldFrameKeepsTheCameraBusyUntilItIsReleased) {
    Cycle("mmap");
    const int before = OpenFileCount();
    GstSample* held = Cycle("mmap", true);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(FakeCameras::IsBusy("cycled")) << "the held frame's pool still has the camera";
    EXPECT_GT(OpenFileCount(), before);
    {
        Pipeline next("v4l2src device=" + node_ + " ! fakesink");
        next.Play();
        std::optional<BusError> error = next.WaitForError(5000);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, GST_RESOURCE_ERROR_BUSY) << error->Describe();
    }

    gst_sample_unref(held);
    EXPECT_TRUE(WaitUntilFree());
    EXPECT_EQ(OpenFileCount(), before);
    Cycle("mmap");
}

TEST_F(Cycles, WithoutDrainingEveryStopLeaksThePoolInGStreamer1220) {
    WithoutVariable drained("GST_V4L2_FORCE_DRAIN");  // read at each stop
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leaked pipelines would fail the leak check at exit";
#endif
    if (std::string(V4l2PluginVersion()) != "1.22.0")
        GTEST_SKIP() << "v4l2src " << V4l2PluginVersion() << " releases orphaned pools";
    Cycle("mmap");
    const int before = OpenFileCount();
    for (int i = 0; i < 5; ++i) Cycle("mmap");
    // Per stop at least: the pool's duplicate of the device fd, two socket pairs of its
    // GstPolls, and the fake's end of the camera's socket, which the leaked duplicate keeps
    // open. (GStreamer may open a few more of its own on a busy machine.)
    EXPECT_GE(OpenFileCount() - before, 5 * 6);
    // The orphaned queue was freed (REQBUFS 0): the camera is open but not busy.
    EXPECT_FALSE(FakeCameras::IsBusy("cycled"));
}

}  // namespace
