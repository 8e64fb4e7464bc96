// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the GStreamer backend lists: registered filters, devices, camera names and the formats
// that camera caps describe.
#include <gtest/gtest.h>

#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/FormatCaps.h"
#include "platform/gst/core/GstInit.h"
#include "platform/helper/Helper.h"
#include "tests/integration/GraphTestSupport.h"

using namespace graphtest;
using gstplatform::VideoFormat;

namespace {

std::vector<std::string> AvailableCameraNames() {
    std::vector<std::string> names;
    for (const auto& camera : graphtest::Cameras().AvailableCameras()) names.push_back(camera.name);
    return names;
}

class GstCatalog : public ::testing::Test {
protected:
    void SetUp() override { InstallBackend(); }
};

TEST_F(GstCatalog, RegisteredFiltersListCamerasThenTheStandardFiltersOnEveryCall) {
    auto graph = CreateFilgraphManager();
    std::vector<std::string> cameras = AvailableCameraNames();
    ASSERT_EQ(cameras.back(), kTestCamera);
    std::vector<std::string> expected = cameras;
    for (const char* name : {"AVI Decompressor", "Color Space Converter", "Video Renderer"})
        expected.emplace_back(name);

    auto first = graph->RegFilterCollection();
    auto second = graph->RegFilterCollection();
    std::vector<std::string> names;
    for (auto& registered : first) names.push_back(registered->Name());
    EXPECT_EQ(names, expected);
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
    EXPECT_EQ(names, AvailableCameraNames());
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
        {"video/x-raw, format=YUY2, width=[ 300, 700 ], height=[ 200, 500 ], framerate=[ 20/1, "
         "30/1 ]",
         {"320x240@30/1:YUY2", "320x240@20/1:YUY2", "320x240@25/1:YUY2", "640x480@30/1:YUY2",
          "640x480@20/1:YUY2", "640x480@25/1:YUY2"}},
        {"video/x-raw, format=YUY2, width=640, height=480, framerate=[ 0/1, 2147483647/1 ]",
         {"640x480@5/1:YUY2", "640x480@10/1:YUY2", "640x480@15/1:YUY2", "640x480@20/1:YUY2",
          "640x480@25/1:YUY2", "640x480@30/1:YUY2", "640x480@60/1:YUY2"}},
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
