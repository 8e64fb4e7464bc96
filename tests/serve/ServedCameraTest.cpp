// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The served camera over the in-memory graph: the camera runs only while someone watches (and a
// short while after), a raw frame is encoded once for every client and only while someone
// watches, a snapshot gets a frame of the settled picture, a failed start is answered with its
// cause in plain words, and a camera that fails while watched is tried again.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <future>
#include <thread>

#include "serve/FrameHub.h"
#include "serve/ServedCamera.h"
#include "tests/doubles/FakeGraph.h"

namespace {

using namespace std::chrono_literals;
using serve::FrameHub;

constexpr auto kIdle = 200ms;

class ServedCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        script->registry = fakes::StandardRegistry({"USB Camera"});
        script->videoWidth = 64;
        script->videoHeight = 48;
        fakes::InstallFakeGraph(script);
    }

    bool CameraRuns() const { return script->graphsAlive == 1 && script->frameListenerSet; }

    std::shared_ptr<fakes::GraphScript> script = std::make_shared<fakes::GraphScript>();
    std::shared_ptr<FrameHub> hub = std::make_shared<FrameHub>("USB Camera");
    serve::ServedCamera camera{"USB Camera", hub, kIdle};
};

TEST_F(ServedCameraTest, RunsWhileWatchedAndStopsAShortWhileAfterTheLastWatcher) {
    EXPECT_EQ(script->graphsCreated, 0) << "no client, no camera";
    {
        FrameHub::Watch first(hub);
        FrameHub::Watch second(hub);
        ASSERT_TRUE(QTest::qWaitFor([&] { return CameraRuns(); }, 3000));
        EXPECT_EQ(script->graphsCreated, 1) << "one camera for every client";
        EXPECT_EQ(hub->Report().watchers, 2);
        EXPECT_TRUE(hub->Report().running);
    }
    // Still on at once, for the next snapshot; off after the idle time.
    QCoreApplication::processEvents();
    EXPECT_EQ(script->graphsAlive, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script->graphsAlive == 0; }, 3000));
    EXPECT_FALSE(hub->Report().running);
    EXPECT_FALSE(hub->Newest()) << "no frame outlives the camera";

    // A client that comes back before the idle time is up keeps the same camera.
    {
        FrameHub::Watch again(hub);
        ASSERT_TRUE(QTest::qWaitFor([&] { return CameraRuns(); }, 3000));
    }
    QCoreApplication::processEvents();
    FrameHub::Watch soon(hub);
    QTest::qWait(int(kIdle.count()) * 2);  // beyond the idle time: it must not have stopped
    EXPECT_EQ(script->graphsCreated, 2);
    EXPECT_EQ(script->graphsAlive, 1);
}

TEST_F(ServedCameraTest, ARawFrameIsEncodedOnceForAllClientsAndOnlyWhileWatched) {
    std::optional<FrameHub::Watch> watch(std::in_place, hub);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CameraRuns(); }, 3000));
    ASSERT_TRUE(fakes::DeliverFrame());
    const serve::FramePtr one = hub->NextFrame(0, 0ms);
    const serve::FramePtr other = hub->NextFrame(0, 0ms);
    ASSERT_TRUE(one);
    EXPECT_EQ(one, other) << "clients share the one encoded frame";
    EXPECT_FALSE(hub->NextFrame(one->number, 0ms)) << "nothing newer yet";
    const std::span<const std::uint8_t> jpeg = one->Jpeg();
    const QImage picture =
        QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPEG");
    ASSERT_EQ(picture.size(), QSize(64, 48));
    // The in-memory graph's frames are one grey level, their number.
    EXPECT_NEAR(qGray(picture.pixel(10, 10)), int(one->number % 256), 3);

    // Nobody watches any more: the camera's frames are counted, not encoded, and the last
    // encoded one is dropped, so a client that comes later never gets an old picture.
    watch.reset();
    ASSERT_TRUE(fakes::DeliverFrame());
    EXPECT_FALSE(hub->Newest());
    FrameHub::Watch later(hub);
    ASSERT_TRUE(fakes::DeliverFrame());
    ASSERT_TRUE(hub->Newest());
    EXPECT_EQ(hub->Newest()->number, one->number + 2);
}

TEST_F(ServedCameraTest, ASnapshotGetsAFrameOfTheSettledPicture) {
    script->settlePolls = 3;
    auto snapshot = std::async(std::launch::async, [this] {
        std::string problem;
        FrameHub::Watch watch(hub);
        return hub->SettledFrame(5000ms, problem);
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return snapshot.wait_for(0ms) == std::future_status::ready; }, 5000));
    const serve::FramePtr frame = snapshot.get();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->Jpeg().empty());
    EXPECT_TRUE(std::find(script->log.begin(), script->log.end(), "PictureSettled") !=
                script->log.end())
        << "the settle was asked for";
}

TEST_F(ServedCameraTest, AFailedStartIsAnsweredWithItsCauseAndTheProgramThatHoldsTheCamera) {
    script->startFailures["USB Camera"] = {
        QuartzTypeLib::FailureCause::Busy, "busy", {{4242, "ustreamer"}}};
    auto snapshot = std::async(std::launch::async, [this] {
        std::string problem;
        FrameHub::Watch watch(hub);
        const serve::FramePtr frame = hub->SettledFrame(5000ms, problem);
        return frame ? std::string("a frame") : problem;
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return snapshot.wait_for(0ms) == std::future_status::ready; }, 5000));
    const std::string problem = snapshot.get();
    EXPECT_NE(problem.find("USB Camera"), std::string::npos) << problem;
    EXPECT_NE(problem.find("ustreamer"), std::string::npos) << problem;
    EXPECT_EQ(hub->Report().problem, problem);
}

TEST_F(ServedCameraTest, ACameraThatFailsWhileWatchedIsTriedAgainAndFramesResume) {
    FrameHub::Watch watch(hub);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CameraRuns(); }, 3000));
    ASSERT_TRUE(fakes::PostGraphError("unplugged", QuartzTypeLib::FailureCause::NotConnected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->Report().problem.empty(); }, 3000));
    EXPECT_FALSE(hub->Report().running);
    EXPECT_FALSE(hub->Newest());
    // Tried again after serve::kRetryEvery; it starts, and its frames reach the clients.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script->graphsCreated == 2 && CameraRuns(); },
                                int(serve::kRetryEvery.count()) + 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->Report().running; }, 3000));
    ASSERT_TRUE(fakes::DeliverFrame());
    EXPECT_TRUE(hub->NextFrame(0, 0ms));
}

}  // namespace
