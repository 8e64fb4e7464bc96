// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The no-picture watchdog on the in-memory graph, whose clock only the test moves: its checks, and
// the preview control that reports what it finds as a graph failure.
#include <QCoreApplication>
#include <QTest>

#include "session/NoPictureWatchdog.h"
#include "tests/preview/PreviewFixture.h"

namespace {

using namespace std::chrono_literals;
using QuartzTypeLib::FailureCause;
using QuartzTypeLib::GraphFailure;

constexpr std::chrono::milliseconds kLimit = 1000ms;

// Puts the watchdog on a running fake graph with a limit of 1000 ms. Tests move the fake clock and
// call Check themselves, so the results do not depend on real time except where the event loop is
// tested.
class Watchdog : public ::testing::Test {
protected:
    void SetUp() override {
        script->registry = fakes::StandardRegistry({"USB Camera"});
        fakes::InstallFakeGraph(script);
        graph = QuartzTypeLib::CreateFilgraphManager();
        graph->Run();  // the run's first frame arrives at once, at clock 0
        watchdog.Watch(QuartzTypeLib::QueryInterface<QuartzTypeLib::IGraphEvents>(graph), kLimit);
    }

    // Moving the clock triggers nothing by itself; the watchdog sees the new time at its next
    // check.
    void Advance(std::chrono::milliseconds by) { script->clock += by; }

    std::shared_ptr<fakes::GraphScript> script = std::make_shared<fakes::GraphScript>();
    std::shared_ptr<QuartzTypeLib::IMediaControl> graph;
    std::vector<GraphFailure> reported;
    // Declared after reported, because its callback appends to that list: members are destroyed in
    // reverse order, so the watchdog goes first.
    session::NoPictureWatchdog watchdog{
        [this](const GraphFailure& failure) { reported.push_back(failure); }};
};

TEST_F(Watchdog, ReportsARunningGraphWithoutFramesOnceAtTheLimit) {
    // At 999 ms nothing is reported and at 1000 ms the failure is, so the limit itself already
    // counts.
    Advance(kLimit - 1ms);
    EXPECT_FALSE(watchdog.Check());
    Advance(1ms);
    EXPECT_TRUE(watchdog.Check());

    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].cause, FailureCause::NoPicture);
    EXPECT_EQ(reported[0].reason, "the camera sends no picture");
    // The report ends the watch, which is why ten more limits without a frame produce no second
    // one.
    EXPECT_FALSE(watchdog.Watching());
    Advance(10 * kLimit);
    EXPECT_FALSE(watchdog.Check());
    EXPECT_EQ(reported.size(), 1u) << "reported once";
}

TEST_F(Watchdog, EachFrameStartsTheClockAfresh) {
    Advance(kLimit - 1ms);
    ASSERT_TRUE(fakes::DeliverFrame());
    Advance(kLimit - 1ms);
    // 1998 ms have passed since the start but only 999 since the last frame, and only the latter
    // counts.
    EXPECT_FALSE(watchdog.Check());
    Advance(1ms);
    EXPECT_TRUE(watchdog.Check());
}

TEST_F(Watchdog, APausedGraphDoesNotCountAndItsClockRestartsWhenItRunsAgain) {
    Advance(kLimit - 1ms);
    graph->Pause();
    Advance(10 * kLimit);
    EXPECT_FALSE(watchdog.Check());
    // A pause suspends the count but does not end the watch; otherwise nothing would be noticed
    // after the resume.
    EXPECT_TRUE(watchdog.Watching());

    graph->Run();
    // The last frame is now 10999 ms old. The count must begin again at the resume, or this check
    // would report a camera that has had no time to deliver.
    EXPECT_FALSE(watchdog.Check()) << "the pause is not counted after the resume";
    Advance(kLimit - 1ms);
    EXPECT_FALSE(watchdog.Check());
    Advance(1ms);
    EXPECT_TRUE(watchdog.Check());
}

TEST_F(Watchdog, AStoppedGraphDoesNotCount) {
    graph->Stop();
    Advance(10 * kLimit);
    EXPECT_FALSE(watchdog.Check());
    EXPECT_TRUE(reported.empty());
}

// A live graph whose camera sends nothing never completes its change to running.
TEST_F(Watchdog, AGraphThatNeverReachesRunningCountsAsRunning) {
    // Stops the graph first so that the slow script applies to the Run below.
    graph->Stop();
    script->pollsToComplete = -1;
    script->picturePolls = -1;
    graph->Run();
    // Confirms the setup: the graph still reads as stopped although Run was called. A watchdog
    // that relied on this state alone would mistake the silent camera for a stopped one.
    ASSERT_EQ(graph->GetState(0), QuartzTypeLib::State_Stopped);
    Advance(kLimit);
    EXPECT_TRUE(watchdog.Check());
}

TEST_F(Watchdog, ChecksFromTheEventLoopOnItsOwn) {
    // Watching again replaces the limit from SetUp with a short one.
    watchdog.Watch(QuartzTypeLib::QueryInterface<QuartzTypeLib::IGraphEvents>(graph), 40ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported.empty());
    // The fake clock reaches the limit at once. The 10000 ms below are real time and only bound
    // the wait for the watchdog's own check.
    Advance(40ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 10000));
}

TEST_F(Watchdog, KeepsNoGraphAlive) {
    // Gives up the test's reference. The count falling to 0 shows that the watchdog does not own
    // the graph; its next check finds the graph gone and reports nothing.
    graph.reset();
    EXPECT_EQ(script->graphsAlive, 0);
    Advance(10 * kLimit);
    EXPECT_FALSE(watchdog.Check());
    EXPECT_FALSE(watchdog.Watching());
}

// The preview control: the watchdog's finding is the graph's failure, raised as GraphError.
using PreviewWithoutPictures = GraphErrorTest;

TEST_F(PreviewWithoutPictures, AGraphWithoutFramesIsAGraphError) {
    script->clock += kNoPictureLimit;
    // No check is called by hand here, so the failure has to come from the control's own watchdog
    // through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 10000));

    EXPECT_EQ(reported, std::vector<std::string>{"800 the camera sends no picture"});
    EXPECT_EQ(preview->Failure().cause, FailureCause::NoPicture);
    EXPECT_TRUE(preview->HasGraph()) << "left for the window to stop";
}

TEST_F(PreviewWithoutPictures, OneFailureIsReportedWhicheverComesFirst) {
    for (const bool postedFirst : {true, false}) {
        SCOPED_TRACE(postedFirst ? "the graph's error first" : "no picture first");
        reported.clear();
        // Each pass needs a new run, because a run reports only its first failure and the previous
        // pass has used that up.
        preview->StopCamera();
        ASSERT_TRUE(preview->StartCamera(kCamera));
        if (postedFirst) {
            ASSERT_TRUE(fakes::PostGraphError("camera unplugged", FailureCause::NotConnected));
            // Delivers the posted failure before the clock moves, so that it really is the first
            // of the two.
            QCoreApplication::processEvents();
            script->clock += kNoPictureLimit;
            EXPECT_FALSE(DSPreviewTesting::CheckForPictures(*preview));
        } else {
            script->clock += kNoPictureLimit;
            EXPECT_TRUE(DSPreviewTesting::CheckForPictures(*preview));
            ASSERT_TRUE(fakes::PostGraphError("camera unplugged", FailureCause::NotConnected));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(reported.size(), 1u);
        // The later failure must not replace the cause either, since callers read Failure after
        // the signal.
        EXPECT_EQ(preview->Failure().cause,
                  postedFirst ? FailureCause::NotConnected : FailureCause::NoPicture);
    }
}

TEST_F(PreviewWithoutPictures, APausedOrStoppedCameraIsNotReported) {
    ASSERT_TRUE(preview->PauseCamera());
    script->clock += 10 * kNoPictureLimit;
    EXPECT_FALSE(DSPreviewTesting::CheckForPictures(*preview));
    // The resume comes after ten limits without a frame, so the check right after it would report
    // a failure if the paused time counted.
    ASSERT_TRUE(preview->ResumeCamera());
    EXPECT_FALSE(DSPreviewTesting::CheckForPictures(*preview)) << "the pause is not counted";
    preview->StopCamera();
    script->clock += 10 * kNoPictureLimit;
    EXPECT_FALSE(DSPreviewTesting::CheckForPictures(*preview));
    // Lets queued reports arrive before the list is checked; false from the checks alone would not
    // rule them out.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported.empty());
}

}  // namespace
