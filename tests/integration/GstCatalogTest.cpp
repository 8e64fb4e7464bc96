// What the GStreamer backend lists: registered filters, devices, camera names and formats.
#include <gtest/gtest.h>

#include "platform/gst/cameras/CameraDevices.h"
#include "platform/gst/GstBackend.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/cameras/VideoFormat.h"
#include "platform/helper/Helper.h"
#include "tests/integration/GraphTestSupport.h"

using namespace graphtest;
using gstplatform::VideoFormat;

namespace {

std::vector<std::string> AvailableCameraNames() {
    std::vector<std::string> names;
    for (const auto& camera : gstplatform::AvailableCameras()) names.push_back(camera.name);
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

TEST(UniqueNames, SharedDisplayNamesAreNumberedInBusPathOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> devices;  // display name, bus path
        std::vector<std::string> names;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"distinct names keep their order",
         {{"B Cam", "usb-2"}, {"A Cam", "usb-1"}},
         {"B Cam", "A Cam"},
         {0, 1}},
        {"twins by bus path",
         {{"HD Webcam", "pci-0000:00:14.0-usb-0:2:1.0"},
          {"HD Webcam", "pci-0000:00:14.0-usb-0:1:1.0"}},
         {"HD Webcam", "HD Webcam #2"},
         {1, 0}},
        {"twins stay at their first place",
         {{"Cam", "usb-3"}, {"Other", "usb-1"}, {"Cam", "usb-2"}, {"Cam", "usb-1"}},
         {"Cam", "Cam #2", "Cam #3", "Other"},
         {3, 2, 0, 1}},
        {"port numbers count as numbers",
         {{"USB Camera", "pci-0000:00:14.0-usb-0:10:1.0"},
          {"USB Camera", "pci-0000:00:14.0-usb-0:2:1.0"},
          {"USB Camera", "pci-0000:00:14.0-usb-0:1.4:1.0"}},
         {"USB Camera", "USB Camera #2", "USB Camera #3"},
         {2, 1, 0}},
        {"names differ in case only", {{"cam", "b"}, {"Cam", "a"}}, {"cam", "Cam"}, {0, 1}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> order;
        EXPECT_EQ(gstplatform::UniqueNames(c.devices, &order), c.names);
        EXPECT_EQ(order, c.order);
    }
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

TEST(VideoFormats, TheDefaultIsTheLargestSizeUpToFullHdAtTwentyFiveFramesOrMore) {
    auto list = [](std::initializer_list<const char*> texts) {
        std::vector<VideoFormat> formats;
        for (const char* text : texts) formats.push_back(*VideoFormat::Parse(text));
        return formats;
    };
    struct Case {
        const char* what;
        std::vector<VideoFormat> formats;
        const char* expected;
    };
    const Case cases[] = {
        {"raw when the size comes raw fast enough",
         list({"640x480@30/1:YUY2", "1280x720@30/1:YUY2", "1280x720@30/1:MJPEG"}),
         "1280x720@30/1:YUY2"},
        {"MJPEG when raw is too slow at the largest size",
         list({"1920x1080@5/1:YUY2", "1920x1080@30/1:MJPEG", "640x480@30/1:YUY2"}),
         "1920x1080@30/1:MJPEG"},
        {"nothing above full HD", list({"2560x1440@30/1:MJPEG", "1920x1080@30/1:MJPEG"}),
         "1920x1080@30/1:MJPEG"},
        {"25 fps is enough", list({"1280x720@25/1:YUY2", "640x480@30/1:YUY2"}),
         "1280x720@25/1:YUY2"},
        {"30 before 60", list({"1280x720@60/1:MJPEG", "1280x720@30/1:MJPEG"}),
         "1280x720@30/1:MJPEG"},
        {"30 before 25", list({"1280x720@25/1:YUY2", "1280x720@30/1:YUY2"}), "1280x720@30/1:YUY2"},
        {"60 when that is the only fast rate", list({"1280x720@60/1:YUY2", "1280x720@10/1:YUY2"}),
         "1280x720@60/1:YUY2"},
        {"29.97 counts as 30", list({"640x480@30000/1001:YUY2", "640x480@15/1:YUY2"}),
         "640x480@30000/1001:YUY2"},
        {"a slow camera: its largest size at its top rate",
         list({"1280x960@5/1:YUY2", "1280x960@10/1:YUY2", "640x480@15/1:YUY2",
               "1600x1200@15/1:YUY2"}),
         "1280x960@10/1:YUY2"},
        {"only oversized formats: the smallest of them",
         list({"3840x2160@30/1:MJPEG", "2560x1440@30/1:MJPEG"}), "2560x1440@30/1:MJPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto chosen = gstplatform::ChooseDefaultFormat(c.formats);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Serialize(), c.expected);
    }
    EXPECT_FALSE(gstplatform::ChooseDefaultFormat({}));
}

TEST(VideoFormats, SettingsTextRoundTripsAndRejectsDamage) {
    for (const char* good : {"640x480@30/1:YUY2", "1920x1080@30000/1001:MJPEG"})
        EXPECT_EQ(VideoFormat::Parse(good)->Serialize(), good);
    EXPECT_EQ(VideoFormat::Parse("1280x720@30/1:MJPEG")->IsMjpeg(), true);
    for (const char* bad :
         {"", "640x480", "640x480@30/1:", "640x480@30/0:YUY2", "-640x480@30/1:YUY2",
          "640x480@30/1:YUY2 trailing", "99999x480@30/1:YUY2", "640x480@30/1:YU Y2"})
        EXPECT_FALSE(VideoFormat::Parse(bad)) << bad;
}

}  // namespace
