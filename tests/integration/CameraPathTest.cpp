// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The camera path on a fake USB camera under GStreamer's real v4l2src: formats, pictures,
// snapshots, and the ways real cameras fail (busy, gone, no permission, no bandwidth, silent,
// damaged frames), as the preview control and the platform see them.
#include <gst/allocators/gstdmabuf.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "app/Messages.h"
#include "export/GPP2J.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/controls/CameraControls.h"
#include "platform/gst/controls/V4l2Controls.h"
#include "platform/gst/frames/YuvToBgrx.h"
#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/toolkit/PropertyBag.h"
#include "platform/toolkit/SharedWorkers.h"
#include "preview/DSPreview.h"
#include "tests/doubles/TempFolder.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/fakecam_pattern.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/integration/LivePreview.h"
#include "tests/seams/DSPreviewTesting.h"
#include "tests/seams/GstTesting.h"

using namespace graphtest;
using fakecam::FakeCameras;
using QuartzTypeLib::FailureCause;

namespace {

constexpr const char* kYuyvCamera =
    "card=USB Camera\nbus=usb-0000:00:14.0-2\nformats=YUYV:640x480@30";
constexpr const char* kMjpegCamera =
    "card=HD Webcam\nbus=usb-0000:00:14.0-3\nformats=MJPG:1920x1080@30,MJPG:640x480@30";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool Listed(const std::string& name) {
    for (const auto& camera : graphtest::Cameras().AvailableCameras())
        if (camera.name == name) return true;
    return false;
}

// The left edge of the white marker on the frame's middle row, or -1.
int MarkerX(const QImage& image) {
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x)
        if (qRed(image.pixel(x, y)) > 230 && qGreen(image.pixel(x, y)) > 230 &&
            qBlue(image.pixel(x, y)) > 230)
            return x;
    return -1;
}

class CameraPath : public LivePreview {
protected:
    void TearDown() override {
        LivePreview::TearDown();
        FakeCameras::RemoveAll();
        // The device providers notice the removal on their own threads; let it settle.
        WaitFor([] { return graphtest::Cameras().AvailableCameras().size() == 1; });
    }

    // Plugs a camera in and waits until the system lists it under `name`.
    std::string Plug(const std::string& id, const std::string& conf, const std::string& name) {
        std::string node = FakeCameras::AddCamera(id, Lines(conf));
        // The first listing of a test program may wait for GStreamer's plugin registry, which
        // the sanitizer build on a loaded machine writes slowly.
        EXPECT_TRUE(WaitFor([&] { return Listed(name); }, 60000)) << name << " was not listed";
        return node;
    }
};

struct PictureCase {
    const char* what;
    const char* conf;
    const char* name;
    int width, height;
};

class CameraPictures : public CameraPath, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(CameraPictures, StartShowMovingPictureSnapAndSave) {
    const PictureCase& c = GetParam();
    Plug("cam", c.conf, c.name);

    ASSERT_TRUE(preview->StartCamera(c.name)) << preview->Error << " " << preview->Failure().reason;
    EXPECT_EQ(preview->Error, 0);
    EXPECT_DOUBLE_EQ(preview->AspectRatio(), double(c.height) / c.width) << "default format";

    QImage first = Picture();
    ASSERT_EQ(first.size(), QSize(c.width, c.height));
    EXPECT_TRUE(ShowsQuadrants(first));
    const int firstMarker = MarkerX(first);
    ASSERT_GE(firstMarker, 0);
    EXPECT_TRUE(WaitFor([&] { return MarkerX(Picture()) != firstMarker; })) << "the marker moves";
    EXPECT_TRUE(WaitFor([&] { return ShowsQuadrants(Shown()); })) << "the pane shows it";
    // A compressed camera's frames reach the renderer as they came: it decodes only the pane's
    // share of each, and a full frame only for a snapshot.
    {  // (the held frame is a camera buffer: it goes before the camera stops)
        auto held = dynamic_cast<gstplatform::GstFilgraph&>(*Graph()).NewestFrame();
        ASSERT_FALSE(held.isNull());
        GstCaps* caps = gst_sample_get_caps(held.sample.get());
        EXPECT_EQ(gst_structure_get_name(gst_caps_get_structure(caps, 0)),
                  std::string(std::strstr(c.conf, "MJPG") ? "image/jpeg" : "video/x-raw"));
        // The frame is read where the camera's buffer stays mapped for the whole stream, not
        // through a DMABUF that each read maps and unmaps again.
        EXPECT_FALSE(gst_is_dmabuf_memory(
            gst_buffer_peek_memory(gst_sample_get_buffer(held.sample.get()), 0)));
        // A raw camera's frame is one libyuv converts for the snapshot (its format and the
        // colour matrix v4l2src reports for it), not one left to GStreamer's converter.
        GstVideoInfo info;
        if (!strstr(c.conf, "MJPG") && gst_video_info_from_caps(&info, caps)) {
            GstVideoFrame frame;
            ASSERT_TRUE(gst_video_frame_map(&frame, &info, gst_sample_get_buffer(held.sample.get()),
                                            GST_MAP_READ));
            const std::ptrdiff_t rowBytes = std::ptrdiff_t(c.width) * 4;
            std::vector<std::uint8_t> pixels(std::size_t(rowBytes) * c.height);
            EXPECT_TRUE(gstplatform::ConvertWithLibyuv(
                frame, {pixels.data(), rowBytes, {c.width, c.height}}));
            // A snapshot converts the camera's frame in bands on the shared workers: the same
            // bytes as one conversion.
            const int bands = gstplatform::SnapshotBands({c.width, c.height});
            EXPECT_EQ(bands, int(toolkit::SharedWorkParticipants()));
            std::vector<std::uint8_t> inBands(pixels.size());
            EXPECT_TRUE(gstplatform::ConvertWithLibyuvInBands(
                frame, {inBands.data(), rowBytes, {c.width, c.height}}, bands));
            EXPECT_TRUE(inBands == pixels) << "in " << bands << " bands";
            gst_video_frame_unmap(&frame);
        }
    }

    std::shared_ptr<ole::IPictureDisp> snapshot = preview->Snap();
    ASSERT_TRUE(snapshot) << preview->Error;
    fakes::TempFolder folder;
    const std::string file = (folder.Path() / "shot.jpg").string();
    ASSERT_TRUE(GPP2J::SharedWriter().JpegSaveFromPicture(snapshot, 70, file));
    QImage decoded = DecodeWithDjpeg(file);
    ASSERT_EQ(decoded.size(), QSize(c.width, c.height));
    EXPECT_TRUE(ShowsQuadrants(decoded));
    EXPECT_GE(MarkerX(decoded), 0);
    EXPECT_TRUE(graphErrors.empty());

    preview->StopCamera();
    EXPECT_TRUE(WaitFor([] { return !FakeCameras::IsBusy("cam"); }, 2000))
        << "the stopped camera is free for another program";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CameraPictures,
    ::testing::Values(PictureCase{"Yuyv", kYuyvCamera, "USB Camera", 640, 480},
                      PictureCase{"MjpegOnly1080p", kMjpegCamera, "HD Webcam", 1920, 1080},
                      PictureCase{"MjpegWithoutHuffmanTables",
                                  "card=Cheap Cam\nformats=MJPG:1280x720@30\nmjpeg_no_dht=1",
                                  "Cheap Cam", 1280, 720}),
    [](const auto& info) { return std::string(info.param.what); });

struct StartFailureCase {
    const char* what;
    const char* failure;  // the fake's failure mode
    FailureCause cause;
};

class CameraStartFailures : public CameraPath,
                            public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(CameraStartFailures, AreFailedStartsWithTheirCause) {
    const StartFailureCase& c = GetParam();
    Plug("cam", std::string(kYuyvCamera) + "\nfail=" + c.failure, "USB Camera");

    EXPECT_FALSE(preview->StartCamera("USB Camera"));

    EXPECT_EQ(preview->Error, DSPreview::kStartFailed);
    EXPECT_EQ(preview->Failure().cause, c.cause) << preview->Failure().reason;
    EXPECT_TRUE(preview->Failure().holders.empty())
        << "this program's own open of the camera names nobody";
    EXPECT_FALSE(preview->HasGraph());
    // The failed graph is gone, its streaming threads joined: what it could still report is
    // queued to the GUI thread already.
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_TRUE(graphErrors.empty()) << "a failed start is reported once, by its result";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CameraStartFailures,
    ::testing::Values(StartFailureCase{"BusyAtSetFormat", "busy_sfmt", FailureCause::Busy},
                      StartFailureCase{"BusyAtOpen", "busy_open", FailureCause::Busy},
                      StartFailureCase{"NoPermission", "eacces_open", FailureCause::NoPermission},
                      StartFailureCase{"NoBandwidth", "streamon_enospc",
                                       FailureCause::NoBandwidth}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CameraPath, ACameraAnotherProgramStreamsIsBusyAndThatProgramIsNamed) {
    Plug("cam", kYuyvCamera, "USB Camera");
    {
        fakecam::StreamingProcess other("cam");
        ASSERT_TRUE(other.WaitUntilStreaming()) << other.Output();
        EXPECT_FALSE(preview->StartCamera("USB Camera"));
        EXPECT_EQ(preview->Error, DSPreview::kStartFailed);
        EXPECT_EQ(preview->Failure().cause, FailureCause::Busy) << preview->Failure().reason;
        const std::vector<camera::CameraHolder> holder{{other.Pid(), "gst-launch-1.0"}};
        EXPECT_EQ(preview->Failure().holders, holder);
        const std::string message = app::messages::CameraDidNotStart(
            "USB Camera", DSPreview::kStartFailed, preview->Failure());
        const std::string lastLine =
            "\r\n\r\nIt is in use by another program: gst-launch-1.0 "
            "(process " +
            std::to_string(other.Pid()) + ").";
        EXPECT_TRUE(message.ends_with(lastLine)) << message;
    }
    EXPECT_TRUE(preview->StartCamera("USB Camera")) << "free again once the other one stopped";
}

TEST_F(CameraPath, AnUnpluggedCameraIsReportedOnceKeepsItsPictureAndLetsGo) {
    Plug("cam", kYuyvCamera, "USB Camera");
    Plug("other", "card=Other Camera\nbus=usb-0000:00:14.0-4\nformats=YUYV:320x240@30",
         "Other Camera");
    // A first start and stop loads what stays loaded.
    ASSERT_TRUE(preview->StartCamera("Other Camera"));
    preview->StopCamera();
    const int filesBefore = OpenFileCount();
    ASSERT_TRUE(preview->StartCamera("USB Camera"));
    ASSERT_TRUE(WaitFor([&] { return ShowsQuadrants(Shown()); }));

    FakeCameras::Unplug("cam");
    ASSERT_TRUE(WaitFor([&] { return !graphErrors.empty(); }));
    EXPECT_EQ(preview->Failure().cause, FailureCause::NotConnected) << preview->Failure().reason;
    preview->StopCamera();  // as the window does on the failure
    // The stop joined the camera's streaming threads: what they could still report is queued to
    // the GUI thread already.
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_EQ(graphErrors, std::vector<int>{DSPreview::kGraphFailed});
    EXPECT_TRUE(ShowsQuadrants(Shown())) << "the last picture stays";
    EXPECT_EQ(OpenFileCount(), filesBefore) << "the device and its buffers are let go";

    ASSERT_TRUE(preview->StartCamera("Other Camera")) << preview->Failure().reason;
    EXPECT_TRUE(WaitFor([&] { return ShowsQuadrants(Picture()); }));
}

TEST_F(CameraPath, StartAndStopCyclesLeaveNoDeviceOpen) {
    Plug("cam", kMjpegCamera, "HD Webcam");
    ASSERT_TRUE(preview->StartCamera("HD Webcam"));  // the first start loads the plugins
    preview->StopCamera();
    const int files = OpenFileCount();
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_TRUE(preview->StartCamera("HD Webcam")) << "cycle " << cycle;
        preview->StopCamera();
    }
    EXPECT_EQ(OpenFileCount(), files);
    EXPECT_FALSE(FakeCameras::IsBusy("cam"));
}

TEST_F(CameraPath, ACameraThatSendsNothingIsReportedAfterTheLimit) {
    Plug("cam", std::string(kYuyvCamera) + "\nfail=silent", "USB Camera");
    DSPreviewTesting::SetNoPictureLimit(*preview, std::chrono::milliseconds(800));
    DSPreviewTesting::SetStartWaitLimit(*preview, std::chrono::milliseconds(200));

    EXPECT_TRUE(preview->StartCamera("USB Camera")) << "no failure yet: it may be slow";
    ASSERT_TRUE(WaitFor([&] { return !graphErrors.empty(); }));
    EXPECT_EQ(preview->Failure().cause, FailureCause::NoPicture);
}

TEST_F(CameraPath, DamagedFramesAreSkippedAndLoggedAtMostOnceASecond) {
    // Every other frame is cut short, as a USB hiccup leaves it.
    Plug("cam", std::string(kMjpegCamera) + "\ncorrupt_every=2\ncorrupt_kind=short", "HD Webcam");
    StderrCapture log;
    ASSERT_TRUE(preview->StartCamera("HD Webcam")) << preview->Failure().reason;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    WaitFor([&] { return std::chrono::steady_clock::now() > until; });
    const std::vector<std::string> lines = log.Restore();

    EXPECT_TRUE(graphErrors.empty()) << preview->Failure().reason;
    EXPECT_TRUE(ShowsQuadrants(Picture()));
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("warning from") != std::string::npos ||
               line.find("cut frames") != std::string::npos;
    });
    // About 37 damaged frames: a line for the first of each kind, then one a second.
    EXPECT_LE(warnings, 8) << lines.size()
                           << " lines, the first: " << (lines.empty() ? "" : lines[0]);
}

TEST_F(CameraPath, TwinCamerasAreNumberedByPortAsPeopleCount) {
    Plug("port10", "card=USB Camera\nbus=usb-0000:00:14.0-10\nformats=YUYV:640x480@30",
         "USB Camera");
    Plug("port2", "card=USB Camera\nbus=usb-0000:00:14.0-2\nformats=YUYV:320x240@30",
         "USB Camera #2");
    ASSERT_TRUE(preview->StartCamera("USB Camera"));
    EXPECT_DOUBLE_EQ(preview->AspectRatio(), 0.75);
    EXPECT_EQ(Picture().width(), 320) << "\"USB Camera\" is the one in port 2";
}

TEST_F(CameraPath, ACameraWithoutFrameIntervalsOffersCommonRates) {
    Plug("cam", std::string(kYuyvCamera) + "\nno_intervals=1", "USB Camera");
    ASSERT_TRUE(preview->StartCamera("USB Camera")) << preview->Failure().reason;
    auto filter = std::dynamic_pointer_cast<gstplatform::FilterInfo>(preview->CaptureFilter());
    const auto& formats = filter->Instance()->Source()->Formats();
    ASSERT_FALSE(formats.empty());
    for (const auto& format : formats) {
        SCOPED_TRACE(format.Describe());
        EXPECT_LE(format.FramesPerSecond(), 240.0);
    }
}

TEST_F(CameraPath, RememberedControlsSetTheAutomaticModeFirst) {
    const std::string node = Plug("cam", kYuyvCamera, "USB Camera");
    // The fake, like a real camera, refuses a manual exposure while automatic exposure is on.
    ASSERT_TRUE(Profiles().WriteControls("USB Camera", {{"auto_exposure", V4L2_EXPOSURE_MANUAL},
                                                        {"exposure_time_absolute", 300},
                                                        {"white_balance_automatic", 0},
                                                        {"white_balance_temperature", 3000},
                                                        {"focus_absolute", 120},
                                                        {"focus_automatic_continuous", 0}}));
    ASSERT_TRUE(preview->StartCamera("USB Camera")) << preview->Failure().reason;

    gstplatform::V4l2Device device(node);
    std::map<std::string, int> values;
    for (const auto& control : device.Controls({})) values[control.key] = control.value;
    EXPECT_EQ(values["auto_exposure"], V4L2_EXPOSURE_MANUAL);
    EXPECT_EQ(values["exposure_time_absolute"], 300);
    EXPECT_EQ(values["white_balance_temperature"], 3000);
    EXPECT_EQ(values["focus_absolute"], 120) << "set after its automatic mode was turned off";
}

// The system's time zone for one scope, as TZ says it; the one before comes back after.
class TimeZoneFor {
public:
    explicit TimeZoneFor(const char* zone) {
        if (const char* before = std::getenv("TZ")) before_ = before;
        ::setenv("TZ", zone, 1);
    }
    ~TimeZoneFor() {
        if (before_)
            ::setenv("TZ", before_->c_str(), 1);
        else
            ::unsetenv("TZ");
    }

private:
    std::optional<std::string> before_;
};

TEST_F(CameraPath, APowerLineFrequencyTheUserNeverSetFollowsTheTimeZone) {
    struct Case {
        const char* what;
        const char* zone;
        const char* powerLine;  // the fake's power_line key: its default, or none
        std::map<std::string, int> remembered;
        std::optional<int> starts;  // the control's value once started; nullopt: no control
    };
    const Case cases[] = {
        {"New York has 60 Hz mains",
         "America/New_York",
         "50",
         {},
         V4L2_CID_POWER_LINE_FREQUENCY_60HZ},
        {"Berlin has 50 Hz mains", "Europe/Berlin", "60", {}, V4L2_CID_POWER_LINE_FREQUENCY_50HZ},
        {"an alias of a zone", "US/Eastern", "50", {}, V4L2_CID_POWER_LINE_FREQUENCY_60HZ},
        {"the user's value wins",
         "America/New_York",
         "50",
         {{"power_line_frequency", V4L2_CID_POWER_LINE_FREQUENCY_DISABLED}},
         V4L2_CID_POWER_LINE_FREQUENCY_DISABLED},
        {"no country: the camera's default",
         "Etc/UTC",
         "60",
         {},
         V4L2_CID_POWER_LINE_FREQUENCY_60HZ},
        {"a camera without the control",
         "America/New_York",
         "none",
         {{"brightness", 12}},
         std::nullopt},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Cam " + std::to_string(++number);
        const std::string node =
            Plug("cam" + std::to_string(number),
                 "card=" + name + "\nbus=usb-0000:00:14.0-" + std::to_string(number) +
                     "\nformats=YUYV:640x480@30\npower_line=" + c.powerLine,
                 name);
        if (!c.remembered.empty()) {
            ASSERT_TRUE(Profiles().WriteControls(name, c.remembered));
        }
        TimeZoneFor zone(c.zone);
        ASSERT_TRUE(preview->StartCamera(name)) << preview->Failure().reason;

        // What the camera holds, and what its controls page shows.
        std::map<std::string, int> device, page;
        for (const auto& control : gstplatform::V4l2Device(node).Controls({}))
            device[control.key] = control.value;
        const gstplatform::CameraControls controls(Source());
        for (const auto& control : controls.List()) page[control.key] = control.value;
        if (c.starts) {
            EXPECT_EQ(device["power_line_frequency"], *c.starts);
            EXPECT_EQ(page["power_line_frequency"], *c.starts);
        } else {
            EXPECT_FALSE(page.contains("power_line_frequency"));
            EXPECT_EQ(device["brightness"], 12) << "the remembered values still apply";
        }
        preview->StopCamera();
    }
}

}  // namespace
