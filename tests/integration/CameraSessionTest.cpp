// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The camera session with no widget, on fake USB cameras under GStreamer's real v4l2src: it
// starts a camera by name and has its first frame, snaps a settled picture, reports an unplug
// and a camera that stops sending pictures once each, through its failure handler, and starts
// the camera again once it is back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/qt/PictureImage.h"
#include "session/CameraSession.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/integration/GraphTestSupport.h"

using fakecam::FakeCameras;
using graphtest::MeanBrightness;
using session::CameraSession;

namespace {

constexpr int kListedWithinMs = 60000;

bool Listed(const std::string& name) {
    for (const auto& camera : graphtest::Cameras().AvailableCameras())
        if (camera.name == name) return true;
    return false;
}

class CameraSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphtest::InstallBackend();
        session.SetFailureHandler(
            [this](const QuartzTypeLib::GraphFailure& failure) { failures.push_back(failure); });
    }
    void TearDown() override {
        session.Stop();
        FakeCameras::RemoveAll();
        QTest::qWaitFor([] { return graphtest::Cameras().AvailableCameras().size() == 1; });
    }

    void Plug(const std::vector<std::string>& conf, const std::string& name) {
        FakeCameras::AddCamera("cam", conf);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Listed(name); }, kListedWithinMs));
    }

    CameraSession session;
    std::vector<QuartzTypeLib::GraphFailure> failures;
};

TEST_F(CameraSessionTest, StartsByNameWithItsFirstFrameAndSnapsTheSettledPicture) {
    // A third of a second of black, then a second of brightening: a snapshot taken as soon as
    // the session says the picture has settled is the steady picture.
    Plug({"card=Ramp Camera", "formats=YUYV:640x480@30", "black_frames=10", "ramp_frames=30"},
         "Ramp Camera");
    ASSERT_EQ(session.Start("Ramp Camera"), CameraSession::kStarted) << session.Failure().reason;
    EXPECT_TRUE(session.Running());
    EXPECT_EQ(session.BasicVideo()->VideoWidth(), 640);
    EXPECT_EQ(session.BasicVideo()->VideoHeight(), 480);
    // No widget exists anywhere in this test: the session needs none.
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());

    session.WaitForSettledPicture();
    EXPECT_TRUE(session.PictureSettled());
    std::int16_t error = -1;
    const std::shared_ptr<ole::IPictureDisp> snapped = session.Snap(error);
    ASSERT_TRUE(snapped) << error;
    EXPECT_EQ(error, CameraSession::kStarted);
    const QImage picture = qtplatform::ImageFromPicture(*snapped);
    EXPECT_EQ(picture.size(), QSize(640, 480));
    // The steady test pattern is far from black; the first frames were black.
    EXPECT_GT(MeanBrightness(picture), 60.0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(CameraSessionTest, ANameNoCameraHasIsFilterOneAndNoGraphIsLeft) {
    EXPECT_EQ(session.Start("No Such Camera"), 1);
    EXPECT_FALSE(session.Running());
    EXPECT_EQ(session.Start("Test Pattern Camera"), CameraSession::kStarted);
    EXPECT_EQ(session.Start("Test Pattern Camera"), CameraSession::kGraphExists);
}

TEST_F(CameraSessionTest, AnUnplugIsReportedOnceAndTheCameraStartsAgainWhenItIsBack) {
    Plug({"card=Door Camera", "formats=YUYV:640x480@30"}, "Door Camera");
    ASSERT_EQ(session.Start("Door Camera"), CameraSession::kStarted);

    FakeCameras::Unplug("cam");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 10000));
    EXPECT_EQ(failures.front().cause, QuartzTypeLib::FailureCause::NotConnected)
        << failures.front().reason;
    // The watchdog and the graph both see the camera gone: the user hears of it once.
    ASSERT_FALSE(QTest::qWaitFor([&] { return failures.size() > 1; }, 1500));
    session.Stop();

    FakeCameras::Replug("cam");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Listed("Door Camera"); }, kListedWithinMs));
    EXPECT_EQ(session.Start("Door Camera"), CameraSession::kStarted) << session.Failure().reason;
}

TEST_F(CameraSessionTest, ACameraThatStopsSendingPicturesFailsWithNoPicture) {
    // The camera starts, then goes silent: no frame for the limit is a failure of its own.
    Plug({"card=Silent Camera", "formats=YUYV:640x480@30", "fail=silent"}, "Silent Camera");
    session.Limits().startWait = std::chrono::milliseconds(200);
    session.Limits().noPicture = std::chrono::milliseconds(800);
    ASSERT_EQ(session.Start("Silent Camera"), CameraSession::kStarted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 10000));
    EXPECT_EQ(failures.front().cause, QuartzTypeLib::FailureCause::NoPicture);
    EXPECT_EQ(session.Failure().cause, QuartzTypeLib::FailureCause::NoPicture);
}

TEST_F(CameraSessionTest, ABusyCameraFailsItsStartWithTheCause) {
    Plug({"card=Busy Camera", "formats=YUYV:640x480@30", "fail=busy_sfmt"}, "Busy Camera");
    EXPECT_EQ(session.Start("Busy Camera"), CameraSession::kStartFailed);
    EXPECT_EQ(session.Failure().cause, QuartzTypeLib::FailureCause::Busy)
        << session.Failure().reason;
    EXPECT_FALSE(session.Running());
}

}  // namespace
