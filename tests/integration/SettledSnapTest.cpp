// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The settled shutter on a fake USB camera under GStreamer's real v4l2src: a snapshot pressed
// right after the start waits through the black first frames and the brightness ramp, and until
// the automatic exposure, white balance and gain have stopped moving, and gives the steady
// picture; black first frames never end the wait early, a dark room ends it at the limit; on a
// camera whose picture has settled it takes the newest frame at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "camera/SettleWatch.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/controls/CameraControls.h"
#include "platform/qt/PictureImage.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/fakecam_pattern.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/integration/LivePreview.h"

using namespace graphtest;
using fakecam::FakeCameras;

namespace {

// The pattern's frame counter (frame number modulo FAKECAM_CYCLE) as the picture shows it.
unsigned CounterOf(const QImage& image) {
    const fakecam_rect strip = fakecam_counter(image.width(), image.height());
    unsigned counter = 0;
    for (unsigned bit = 0; bit < FAKECAM_COUNTER_BITS; ++bit)
        if (qGray(image.pixel(int(bit * FAKECAM_COUNTER_BLOCK + FAKECAM_COUNTER_BLOCK / 2),
                              int(strip.y + strip.height / 2))) > 128)
            counter |= 1u << bit;
    return counter;
}

// A control's value as any program reads it from the camera's node; -1 when it cannot.
int ControlValue(const std::string& node, std::uint32_t id) {
    const int fd = ::open(node.c_str(), O_RDWR);
    v4l2_control control{id, -1};
    if (fd >= 0 && ::ioctl(fd, VIDIOC_G_CTRL, &control) != 0) control.value = -1;
    if (fd >= 0) ::close(fd);
    return control.value;
}

bool SetControl(const std::string& node, std::uint32_t id, int value) {
    const int fd = ::open(node.c_str(), O_RDWR);
    v4l2_control control{id, value};
    const bool set = fd >= 0 && ::ioctl(fd, VIDIOC_S_CTRL, &control) == 0;
    if (fd >= 0) ::close(fd);
    return set;
}

class SettledSnap : public LivePreview {
protected:
    void TearDown() override {
        LivePreview::TearDown();
        FakeCameras::RemoveAll();
        WaitFor([] { return graphtest::Cameras().AvailableCameras().size() == 1; });
    }

    // Plugs a camera in, waits until it is listed and starts it in the preview; `beforeStart`
    // may set its controls first.
    void Start(const std::vector<std::string>& conf, const std::string& name,
               const std::function<void(const std::string& node)>& beforeStart = {}) {
        node = FakeCameras::AddCamera("cam", conf);
        if (beforeStart) beforeStart(node);
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const auto& camera : graphtest::Cameras().AvailableCameras())
                    if (camera.name == name) return true;
                return false;
            },
            60000));
        ASSERT_TRUE(preview->StartCamera(name))
            << preview->Error << " " << preview->Failure().reason;
    }

    std::string node;
};

struct RampCase {
    const char* what;
    const char* formats;
};

class SettledSnapAfterStart : public SettledSnap, public ::testing::WithParamInterface<RampCase> {};

TEST_P(SettledSnapAfterStart, GivesTheSteadyPictureNotABlackOrDimOne) {
    // About a third of a second of black, then a second of brightening, then steady.
    Start({"card=Ramp Camera", GetParam().formats, "black_frames=10", "ramp_frames=30"},
          "Ramp Camera");
    std::shared_ptr<ole::IPictureDisp> snapshot = preview->Snap();
    ASSERT_TRUE(snapshot) << preview->Error;
    const QImage snapped = qtplatform::ImageFromPicture(*snapshot);
    EXPECT_TRUE(ShowsQuadrants(snapped));

    // The steady picture, well after the ramp.
    ASSERT_TRUE(WaitFor([&] { return Graph()->PictureSettled(); }));
    QImage steady;
    ASSERT_TRUE(WaitFor([&] {
        steady = Picture();
        return ShowsQuadrants(steady) && CounterOf(steady) != CounterOf(snapped);
    }));
    EXPECT_NEAR(MeanBrightness(snapped), MeanBrightness(steady), 3.0);
    EXPECT_TRUE(graphErrors.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, SettledSnapAfterStart,
                         ::testing::Values(RampCase{"Raw", "formats=YUYV:640x480@30"},
                                           RampCase{"Jpeg", "formats=MJPG:640x480@30"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SettledSnap, OnASettledPictureTakesTheNewestFrameWithoutWaiting) {
    // Five frames a second: a snapshot that waited for the picture to settle again would show a
    // frame several counts on.
    Start({"card=Steady Camera", "formats=YUYV:640x480@5"}, "Steady Camera");
    ASSERT_TRUE(WaitFor([&] { return Graph()->PictureSettled(); }));
    const unsigned before = CounterOf(Picture());

    std::shared_ptr<ole::IPictureDisp> snapshot = preview->Snap();
    ASSERT_TRUE(snapshot) << preview->Error;
    const unsigned taken = CounterOf(qtplatform::ImageFromPicture(*snapshot));
    // The frame held when Snap was pressed, or at most the one that arrived in between.
    EXPECT_LE((taken + FAKECAM_CYCLE - before) % FAKECAM_CYCLE, 1u) << before << " " << taken;
}

TEST_F(SettledSnap, AControlChangeMakesThePictureSettleAgain) {
    Start({"card=Steady Camera", "formats=YUYV:640x480@5"}, "Steady Camera");
    ASSERT_TRUE(WaitFor([&] { return Graph()->PictureSettled(); }));

    gstplatform::CameraControls(Source()).Apply("brightness", 20);
    // Frames from before the change no longer count: a few new ones must agree first.
    EXPECT_FALSE(Graph()->PictureSettled());
    EXPECT_TRUE(WaitFor([&] { return Graph()->PictureSettled(); }));
}

struct MovingControl {
    const char* what;
    std::uint32_t id;
    int rest;  // where the fake's automatic mode brings it: the control's default
    // The automatic modes turned off before the start, so that this control alone moves.
    std::vector<std::pair<std::uint32_t, int>> manual;
};

void PrintTo(const MovingControl& control, std::ostream* out) {
    *out << control.what;
}

class SettledSnapWhileAControlMoves : public SettledSnap,
                                      public ::testing::WithParamInterface<MovingControl> {};

// The picture is steady after half a second, but the camera's automatic mode goes on moving one
// control for another second, as a sensor that trades gain for exposure time does: the snapshot
// waits until the control has come to rest, which the camera's node tells any program.
TEST_P(SettledSnapWhileAControlMoves, WaitsUntilItStops) {
    const MovingControl& moving = GetParam();
    Start({"card=Adjusting Camera", "formats=YUYV:640x480@30", "black_frames=5", "ramp_frames=10",
           "adjust_frames=30", "auto_gain=1"},
          "Adjusting Camera", [&](const std::string& node) {
              for (const auto& [mode, value] : moving.manual)
                  ASSERT_TRUE(SetControl(node, mode, value)) << mode;
          });
    std::shared_ptr<ole::IPictureDisp> snapshot = preview->Snap();
    ASSERT_TRUE(snapshot) << preview->Error;
    EXPECT_EQ(ControlValue(node, moving.id), moving.rest)
        << "still moving when the snapshot was taken";
    EXPECT_TRUE(ShowsQuadrants(qtplatform::ImageFromPicture(*snapshot)));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SettledSnapWhileAControlMoves,
    ::testing::Values(MovingControl{"Exposure",
                                    V4L2_CID_EXPOSURE_ABSOLUTE,
                                    250,
                                    {{V4L2_CID_AUTO_WHITE_BALANCE, 0}, {V4L2_CID_AUTOGAIN, 0}}},
                      MovingControl{
                          "WhiteBalance",
                          V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                          4600,
                          {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL}, {V4L2_CID_AUTOGAIN, 0}}},
                      MovingControl{"Gain",
                                    V4L2_CID_GAIN,
                                    32,
                                    {{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
                                     {V4L2_CID_AUTO_WHITE_BALANCE, 0}}}),
    [](const auto& info) { return std::string(info.param.what); });

class SettledSnapAfterBlackFrames : public SettledSnap,
                                    public ::testing::WithParamInterface<int> {};

// Cameras that deliver black frames for seconds after a start: however long the black run, if it
// ends before the limit the snapshot shows the picture after it, not a black one.
TEST_P(SettledSnapAfterBlackFrames, ShowsThePictureAfterThem) {
    const int blackFrames = GetParam();
    Start({"card=Slow Camera", "formats=YUYV:640x480@30",
           "black_frames=" + std::to_string(blackFrames)},
          "Slow Camera");
    std::shared_ptr<ole::IPictureDisp> snapshot = preview->Snap();
    ASSERT_TRUE(snapshot) << preview->Error;
    const QImage snapped = qtplatform::ImageFromPicture(*snapshot);
    EXPECT_TRUE(ShowsQuadrants(snapped)) << "mean brightness " << MeanBrightness(snapped);
}

// Half a second, a second and a half and two and a quarter at 30 frames a second: the last ends
// well inside the limit even when the camera takes a moment to start streaming.
INSTANTIATE_TEST_SUITE_P(Lengths, SettledSnapAfterBlackFrames, ::testing::Values(15, 45, 68),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

// A camera that stays black is a dark room, or a sensor that is still waking: the graph says the
// picture is settled only at the limit after the start, and a snapshot then takes it as it is.
TEST_F(SettledSnap, ADarkRoomWaitsTheWholeLimit) {
    const auto pressed = std::chrono::steady_clock::now();
    Start({"card=Dark Camera", "formats=YUYV:640x480@30", "black_frames=1000000"}, "Dark Camera");
    ASSERT_TRUE(WaitFor([&] { return Graph()->PictureSettled(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, camera::SettleRule{}.limit);

    std::shared_ptr<ole::IPictureDisp> snapshot = preview->Snap();
    ASSERT_TRUE(snapshot) << preview->Error;
    EXPECT_LT(MeanBrightness(qtplatform::ImageFromPicture(*snapshot)), 8.0);
}

}  // namespace
