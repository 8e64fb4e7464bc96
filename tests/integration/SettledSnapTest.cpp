// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The settled shutter on a fake USB camera under GStreamer's real v4l2src: a snapshot pressed
// right after the start waits through the black first frames and the brightness ramp and gives
// the steady picture; on a camera whose picture has settled it takes the newest frame at once.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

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

// Mean luma of a picture, 0..255, over every fourth pixel each way.
double MeanBrightness(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb pixel = image.pixel(x, y);
            sum += 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
            ++count;
        }
    return count ? sum / count : 0;
}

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

class SettledSnap : public LivePreview {
protected:
    void TearDown() override {
        LivePreview::TearDown();
        FakeCameras::RemoveAll();
        WaitFor([] { return graphtest::Cameras().AvailableCameras().size() == 1; });
    }

    // Plugs a camera in, waits until it is listed and starts it in the preview.
    void Start(const std::vector<std::string>& conf, const std::string& name) {
        FakeCameras::AddCamera("cam", conf);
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

}  // namespace
