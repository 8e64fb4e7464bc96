// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the GStreamer backend lists: registered filters and devices, with a fake USB camera plugged
// in, and the formats that camera caps describe.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/FormatCaps.h"
#include "platform/gst/core/GstInit.h"
#include "platform/helper/Helper.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/integration/GraphTestSupport.h"

using namespace graphtest;
using fakecam::FakeCameras;
using gstplatform::VideoFormat;

namespace {

// One camera plugged in, besides the test camera.
class GstCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBackend();
        FakeCameras::AddCamera(
            "cam", {"card=USB Camera", "bus=usb-0000:00:14.0-2", "formats=YUYV:640x480@30"});
        // The first listing of a test program may wait for GStreamer's plugin registry.
        ASSERT_TRUE(WaitFor(
            [] {
                const auto cameras = graphtest::Cameras().AvailableCameras();
                return std::any_of(cameras.begin(), cameras.end(),
                                   [](const auto& camera) { return camera.name == "USB Camera"; });
            },
            60000));
    }
    void TearDown() override {
        FakeCameras::RemoveAll();
        // The device monitor notices the removal on its own thread; let it settle.
        WaitFor([] { return graphtest::Cameras().AvailableCameras().size() == 1; });
    }
};

TEST_F(GstCatalog, RegisteredFiltersListCamerasThenTheStandardFiltersOnEveryCall) {
    auto graph = CreateFilgraphManager();
    auto first = graph->RegFilterCollection();
    auto second = graph->RegFilterCollection();
    std::vector<std::string> names;
    for (auto& registered : first) names.push_back(registered->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"USB Camera", kTestCamera, "AVI Decompressor",
                                               "Color Space Converter", "Video Renderer"}));
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(second.front(), first.front()) << "a new collection on each call";
    EXPECT_EQ(FindRegistered(*graph, "No Such Camera"), nullptr);
    EXPECT_EQ(FindRegistered(*graph, " Test Pattern Camera"), nullptr);
    EXPECT_TRUE(gstplatform::MissingElements().empty());
}

TEST_F(GstCatalog, DeviceEnumerationListsTheSameCamerasAndNothingForOtherCategories) {
    auto enumerator = Helper::CreateDeviceEnumerator();
    std::vector<std::string> names;
    for (auto& item :
         enumerator->EnumerateCategory("{860BB310-5D01-11D0-BD3B-00A0C911CE86}")->Items())
        names.push_back(item->DeviceName());
    EXPECT_EQ(names, (std::vector<std::string>{"USB Camera", kTestCamera}));
    EXPECT_TRUE(
        enumerator->EnumerateCategory("{33D9A762-90C8-11D0-BD43-00A0C911CE86}")->Items().empty());
    EXPECT_TRUE(enumerator->EnumerateCategory("")->Items().empty());
}

TEST(VideoFormats, CameraCapsBecomeDiscreteFormats) {
    gstplatform::EnsureGstInitialized();
    struct Case {
        const char* caps;
        std::vector<std::string> formats;
    };
    const Case cases[] = {
        {"video/x-raw, format=YUY2, width=640, height=480, framerate={ 30/1, 15/1 }; "
         "image/jpeg, width=1280, height=720, framerate=30/1",
         {"640x480@30/1:YUY2", "640x480@15/1:YUY2", "1280x720@30/1:MJPEG"}},
        {"video/x-raw, format={ NV12, YUY2 }, width=320, height=240, framerate=30000/1001",
         {"320x240@30000/1001:NV12", "320x240@30000/1001:YUY2"}},
        {"video/x-h264, width=640, height=480, framerate=30/1", {}},
        {"video/x-raw(memory:DMABuf), format=NV12, width=640, height=480, framerate=30/1", {}},
        {"ANY", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        gstplatform::CapsPtr caps(gst_caps_from_string(c.caps));
        ASSERT_TRUE(caps);
        std::vector<std::string> formats;
        for (const VideoFormat& f : gstplatform::FormatsFromCaps(caps.get()))
            formats.push_back(f.Serialize());
        EXPECT_EQ(formats, c.formats);
    }
}

// A camera that reports ranges rather than lists is offered formats from inside them: the common
// sizes and rates a user looks for, each size a real one (never a width of one with the height of
// another), no rate no camera reaches, none twice.
TEST(VideoFormats, CameraRangesOfferCommonFormatsInsideThem) {
    gstplatform::EnsureGstInitialized();
    struct Case {
        const char* caps;
        std::vector<std::string> offered;     // among others
        std::vector<std::string> notOffered;  // inside the ranges, but no camera's size
    };
    const Case cases[] = {
        {"video/x-raw, format=YUY2, width=[ 300, 700 ], height=[ 200, 500 ], "
         "framerate=[ 20/1, 30/1 ]",
         {"640x480@30/1:YUY2", "640x480@25/1:YUY2", "320x240@30/1:YUY2", "320x240@20/1:YUY2"},
         {"640x240@30/1:YUY2", "320x480@30/1:YUY2"}},
        // A camera that lists no frame intervals, as v4l2src reports it.
        {"video/x-raw, format=YUY2, width=640, height=480, framerate=[ 0/1, 2147483647/1 ]",
         {"640x480@30/1:YUY2", "640x480@15/1:YUY2", "640x480@60/1:YUY2"},
         {}},
        {"image/jpeg, width=[ 16, 4096, 16 ], height=[ 16, 4096, 8 ], framerate=[ 1/1, 60/1 ]",
         {"1920x1080@60/1:MJPEG", "1920x1080@30/1:MJPEG", "1280x720@30/1:MJPEG",
          "640x480@30/1:MJPEG"},
         {"1920x720@30/1:MJPEG", "1280x1080@30/1:MJPEG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        gstplatform::CapsPtr caps(gst_caps_from_string(c.caps));
        ASSERT_TRUE(caps);
        std::vector<std::string> formats;
        for (const VideoFormat& f : gstplatform::FormatsFromCaps(caps.get())) {
            SCOPED_TRACE(f.Serialize());
            formats.push_back(f.Serialize());
            EXPECT_TRUE(gst_caps_is_subset(gstplatform::ToCaps(f).get(), caps.get()))
                << "inside the ranges";
            EXPECT_GT(f.FramesPerSecond(), 0.0);
            EXPECT_LE(f.FramesPerSecond(), 240.0) << "a rate a camera reaches";
        }
        for (const std::string& format : c.offered)
            EXPECT_EQ(std::count(formats.begin(), formats.end(), format), 1) << format;
        for (const std::string& format : c.notOffered)
            EXPECT_EQ(std::count(formats.begin(), formats.end(), format), 0) << format;
        std::vector<std::string> sorted = formats;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "none twice";
    }
}

TEST(VideoFormats, AChosenFormatBecomesFixedCapsOfItself) {
    gstplatform::EnsureGstInitialized();
    for (const char* text :
         {"640x480@30/1:YUY2", "1280x720@30000/1001:MJPEG", "320x240@15/1:NV12"}) {
        SCOPED_TRACE(text);
        const VideoFormat format = *VideoFormat::Parse(text);
        gstplatform::CapsPtr caps = gstplatform::ToCaps(format);
        EXPECT_TRUE(gst_caps_is_fixed(caps.get()));
        EXPECT_EQ(gstplatform::FormatsFromCaps(caps.get()), std::vector<VideoFormat>{format});
    }
}

}  // namespace
