// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Starting and stopping a camera: sizes, the calls on the video window, the teardown, and
// failures that a running graph posts.
#include <QCoreApplication>

#include "platform/qt/WindowHandles.h"
#include "tests/preview/PreviewFixture.h"

namespace {

using QuartzTypeLib::FailureCause;

// The control keeps its width and takes its height from the video's ratio. For 640 by 480 at 4770
// twips the ratio is 0.75 and the height 3577.5 twips, which is 238.5 and so 238 pixels; the width
// is 4770 / 15 = 318 pixels.
struct SizeCase {
    const char* label;
    std::int32_t videoWidth, videoHeight;
    float widthTwips;
    double ratio;
    float heightTwips;
    int widgetHeight;  // pixels
    std::int32_t videoWindowWidth, videoWindowHeight;
};

// 15 twips per pixel; pixel values are rounded halves to even (238.5 -> 238, 241.5 -> 242).
const SizeCase kSizeCases[] = {
    {"Vga", 640, 480, 4800, 0.75, 3600, 240, 320, 240},
    {"VgaHalfRoundsDown", 640, 480, 4770, 0.75, 3577.5f, 238, 318, 238},
    {"VgaHalfRoundsUp", 640, 480, 4830, 0.75, 3622.5f, 242, 322, 242},
    {"Hd", 1280, 720, 4800, 0.5625, 2700, 180, 320, 180},
};

class SizeTest : public PreviewFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, ControlAndVideoFollowTheAspectRatio) {
    const SizeCase& c = GetParam();
    script->videoWidth = c.videoWidth;
    script->videoHeight = c.videoHeight;
    // The starting height of 3000 differs from every expected height, so a control that failed to
    // resize would be caught.
    preview->SetSizeTwips(c.widthTwips, 3000);
    double raised = 0;
    float heightWhenRaised = 0;
    QObject::connect(preview.get(), &DSPreview::AspectChanged, [&](double ratio) {
        raised = ratio;
        // Reads the height from inside the handler: the control must already have its new size
        // when it announces the ratio, since a listener may lay itself out around it.
        heightWhenRaised = preview->HeightTwips();
    });

    ASSERT_TRUE(preview->StartCamera(kCamera));

    // Exact comparison works because 0.75 and 0.5625 have exact binary forms.
    EXPECT_EQ(preview->AspectRatio(), c.ratio);
    EXPECT_EQ(raised, c.ratio);
    EXPECT_EQ(heightWhenRaised, c.heightTwips);
    EXPECT_EQ(preview->HeightTwips(), c.heightTwips);
    EXPECT_EQ(preview->WidthTwips(), c.widthTwips);
    EXPECT_EQ(preview->height(), c.widgetHeight);
    const auto graph = fakes::LastGraph();
    // The control is measured in twips but the video window in pixels, for example 4800 / 15 =
    // 320.
    EXPECT_EQ(graph->videoWidth, c.videoWindowWidth);
    EXPECT_EQ(graph->videoHeight, c.videoWindowHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct BorderCase {
    std::int32_t borderStyle;
    // Both rows clear bits of the initial style. They differ only in 0x00800000, which stays set
    // for border style 1 and is cleared for 0.
    std::int32_t style;  // the fake's initial style 0x06CF0000, masked
    bool borderAfterStop;
};

class VideoWindowTest : public PreviewFixture, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(VideoWindowTest, StartSizesFramesOwnsAndShowsTheVideoWindowThenRuns) {
    const BorderCase& c = GetParam();
    preview->SetBorderStyle(c.borderStyle);
    QObject::connect(preview.get(), &DSPreview::AspectChanged,
                     [this] { script->log.push_back("AspectChanged"); });

    ASSERT_TRUE(preview->StartCamera(kCamera));

    const std::string owner = std::to_string(toolkit::HandleOf(preview.get()));
    // The height is set before the ratio is announced and the remaining placement follows. The
    // window gets its style and owner before it becomes visible, and the graph runs last, so no
    // picture appears in a window that is not yet in place.
    EXPECT_EQ(LogSince(0, {"VideoWindow.", "AspectChanged", "Run"}),
              (std::vector<std::string>{
                  "VideoWindow.Height=240",
                  "AspectChanged",
                  "VideoWindow.FullScreenMode=0",
                  "VideoWindow.Left=0",
                  "VideoWindow.Top=0",
                  "VideoWindow.Width=320",
                  "VideoWindow.WindowStyle=" + std::to_string(c.style),
                  "VideoWindow.Owner=" + owner,
                  "VideoWindow.Visible=-1",
                  "Run",
              }));
    // The control's own border is hidden while the video is shown, even with border style 1;
    // stopping brings it back only if the style asks for it.
    EXPECT_FALSE(BorderShown());

    preview->StopCamera();
    EXPECT_EQ(BorderShown(), c.borderAfterStop);
}

INSTANTIATE_TEST_SUITE_P(BorderStyles, VideoWindowTest,
                         ::testing::Values(BorderCase{1, 0x06830000, true},
                                           BorderCase{0, 0x06030000, false}),
                         [](const auto& info) {
                             return "BorderStyle" + std::to_string(info.param.borderStyle);
                         });

// Follows one start and stop on the log and on the control. The stop is requested, the stopped
// state awaited, the window hidden and its owner cleared, in that order, after which both the
// graph and the sizes set by the start are gone.
TEST_F(PreviewFixture, StopTearsDownInOrderAndRestoresDesignHeight) {
    preview->SetSizeTwips(4800, 3000);
    // Fixes 3000 as the design height before the start stretches the control to 3600; the stop has
    // to return to this value.
    preview->ReadProperties(toolkit::PropertyBag{});
    ASSERT_TRUE(preview->StartCamera(kCamera));
    ASSERT_EQ(preview->HeightTwips(), 3600.0f);
    // A stale error, to show that a stop with a graph present resets it to 0.
    preview->Error = 42;
    const std::size_t mark = script->log.size();

    preview->StopCamera();

    EXPECT_EQ(LogSince(mark, {""}),
              (std::vector<std::string>{"Stop", "GetState 40", "VideoWindow.Visible=0",
                                        "VideoWindow.Owner=0"}));
    EXPECT_EQ(script->graphsAlive, 0);
    EXPECT_FALSE(script->errorHandlerSet);
    EXPECT_EQ(preview->CaptureFilter(), nullptr);
    EXPECT_EQ(preview->Error, 0);
    EXPECT_EQ(preview->State(), 0);
    EXPECT_EQ(preview->DesignHeight(), 3000.0f);
    EXPECT_EQ(preview->HeightTwips(), 3000.0f);
    // 3000 twips at 15 per pixel.
    EXPECT_EQ(preview->height(), 200);
    EXPECT_EQ(preview->AspectRatio(), 0.75);
    EXPECT_TRUE(BorderShown());
}

TEST_F(GraphErrorTest, OnlyARunsFirstFailureIsReportedAndFromTheEventLoop) {
    ASSERT_TRUE(fakes::PostGraphError("camera unplugged", FailureCause::NotConnected));
    ASSERT_TRUE(fakes::PostGraphError("internal data stream error"));
    // Posting only queues the failure. The handler must not run from within the post, which would
    // put it in the middle of the graph's own work.
    EXPECT_TRUE(reported.empty());

    QCoreApplication::processEvents();
    // The second pass gives a wrongly queued second report the chance to arrive before the list is
    // checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(reported, (std::vector<std::string>{"800 camera unplugged"}));
    EXPECT_EQ(preview->Failure().cause, FailureCause::NotConnected);
    // A reported failure does not stop the graph by itself; that is left to whoever receives the
    // signal.
    EXPECT_TRUE(preview->HasGraph());
    EXPECT_TRUE(LogSince(0, {"Stop"}).empty());

    // A new run of a new graph reports its own first failure.
    preview->StopCamera();
    ASSERT_TRUE(preview->StartCamera(kCamera));
    ASSERT_TRUE(fakes::PostGraphError("no frames", FailureCause::NoPicture));
    QCoreApplication::processEvents();
    EXPECT_EQ(reported.back(), "800 no frames");
}

TEST_F(PreviewFixture, AStartThatFailsBeforeItsFirstPictureIsAFailedStart) {
    script->startFailures[kCamera] = {FailureCause::Busy, "Device '/dev/video0' is busy"};
    int graphErrors = 0;
    QObject::connect(preview.get(), &DSPreview::GraphError, [&] { ++graphErrors; });

    EXPECT_FALSE(preview->StartCamera(kCamera));

    EXPECT_EQ(preview->Error, DSPreview::kStartFailed);
    EXPECT_EQ(preview->Failure().cause, FailureCause::Busy);
    EXPECT_EQ(preview->Failure().reason, "Device '/dev/video0' is busy");
    EXPECT_FALSE(preview->HasGraph());
    EXPECT_EQ(script->graphsAlive, 0);
    // Delivers anything the failed start may have queued; without it the count below would be 0
    // regardless.
    QCoreApplication::processEvents();
    EXPECT_EQ(graphErrors, 0) << "a failed start is not reported a second time";
}

TEST_F(PreviewFixture, AGraphThatFailsToStopIsReleasedAllTheSame) {
    ASSERT_TRUE(preview->StartCamera(kCamera));
    // Makes the graph refuse to stop. The control must neither throw nor hold on to the graph,
    // because an open graph would keep the camera from being started again.
    script->stopFails = QuartzTypeLib::VFW_E_CANNOT_CONNECT;

    EXPECT_NO_THROW(preview->StopCamera());

    EXPECT_FALSE(preview->HasGraph());
    EXPECT_EQ(script->graphsAlive, 0) << "the camera is not kept open";
    script->stopFails = QuartzTypeLib::S_OK;
    EXPECT_TRUE(preview->StartCamera(kCamera));
}

TEST_F(PreviewFixture, StartWaitsForThePictureButNotForeverForASlowCamera) {
    // The picture arrives after five polls, so the start has to wait through them. With -1 below
    // it does not arrive at all.
    script->picturePolls = 5;
    ASSERT_TRUE(preview->StartCamera(kCamera));
    EXPECT_EQ(preview->Error, 0);

    preview->StopCamera();
    script->picturePolls = -1;
    // Shortens the wait so that the test runs into it quickly. Unlike a pause, a start that
    // reaches its limit still counts as successful and keeps its graph.
    DSPreviewTesting::SetStartWaitLimit(*preview, std::chrono::milliseconds(50));
    EXPECT_TRUE(preview->StartCamera(kCamera)) << "a slow camera counts as started";
    EXPECT_TRUE(preview->HasGraph());
}

TEST_F(GraphErrorTest, FailureOfAStoppedGraphIsNotReported) {
    ASSERT_TRUE(fakes::PostGraphError("camera unplugged"));
    preview->StopCamera();
    EXPECT_FALSE(script->errorHandlerSet);
    // The second start comes before the event loop runs, so the first graph's failure is still
    // queued while a new graph is in place. It must be dropped, not charged to the new run.
    ASSERT_TRUE(preview->StartCamera(kCamera));

    QCoreApplication::processEvents();

    EXPECT_TRUE(reported.empty());
}

}  // namespace
