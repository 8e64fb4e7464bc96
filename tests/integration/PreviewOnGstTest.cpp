// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The preview control on the real GStreamer graph with the test camera.
#include <gtest/gtest.h>

#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/qt/VideoWindow.h"
#include "platform/toolkit/PropertyBag.h"
#include "preview/DSPreview.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/integration/LivePreview.h"
#include "tests/seams/GstTesting.h"

using namespace graphtest;

namespace {

// Drives the preview control through starting, showing, failing and stopping on a live graph. The
// fixture adds two polling helpers to LivePreview, since the running state and the first picture
// may come some time after StartCamera returns. Tests start a camera by name, wait with these
// helpers, then compare state, size or picture. The failure tests collect GraphError codes in a
// list, post messages into the running graph, and read Failure() for the details behind the code.
class PreviewOnGst : public LivePreview {
protected:
    bool Running() {
        return WaitFor([&] { return preview->State() == State_Running; });
    }
    // Takes the shown picture afresh on every try, so a blank window at first only delays the
    // result.
    bool ShowsBarsSoon() {
        return WaitFor([&] { return ShowsBars(Shown()); });
    }
};

TEST_F(PreviewOnGst, StartsTheTestCameraByNameInAnyLetterCase) {
    // The second pass also shows that the same control can start again after StopCamera.
    for (const char* name : {kTestCamera, "test pattern camera"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(preview->StartCamera(name)) << preview->Error;
        EXPECT_EQ(preview->Error, 0);
        EXPECT_TRUE(Running());
        // The ratio is height over width: 480 / 640 = 0.75.
        EXPECT_DOUBLE_EQ(preview->AspectRatio(), 0.75);
        EXPECT_TRUE(ShowsBarsSoon());
        preview->StopCamera();
        EXPECT_EQ(preview->State(), 0);
    }
}

TEST_F(PreviewOnGst, ACameraStartsInItsRememberedFormatWhileItStillOffersIt) {
    // Ratios again are height over width, 720 / 1280 = 0.5625. The last entry differs from the
    // first only in its frame rate, and that is enough to drop the remembered size and fall back
    // to the default width of 640.
    const struct {
        const char* remembered;
        int width;
        double aspectRatio;
    } cases[] = {
        {"1280x720@30/1:YUY2", 1280, 0.5625},
        {"320x240@30/1:MJPEG", 320, 0.75},
        // Not offered: the camera's default.
        {"1280x720@15/1:YUY2", 640, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered);
        // The format has to be stored before StartCamera, which picks it up for this start.
        ASSERT_TRUE(
            Profiles().WriteFormat(kTestCamera, *gstplatform::VideoFormat::Parse(c.remembered)));
        ASSERT_TRUE(preview->StartCamera(kTestCamera)) << preview->Error;
        // The width is what tells 320x240 from the 640-wide default, as both have a ratio of 0.75.
        EXPECT_EQ(Graph()->VideoWidth(), c.width);
        EXPECT_DOUBLE_EQ(preview->AspectRatio(), c.aspectRatio);
        EXPECT_TRUE(ShowsBarsSoon());
        preview->StopCamera();
    }
}

TEST_F(PreviewOnGst, AnUnknownCameraIsError1) {
    EXPECT_FALSE(preview->StartCamera("No Such Camera"));
    EXPECT_EQ(preview->Error, 1);
    // A failed start must not leave a graph behind.
    EXPECT_FALSE(preview->HasGraph());
}

TEST_F(PreviewOnGst, AGraphFailureIsReportedOnceAndTheCameraStartsAgain) {
    std::vector<int> failures;
    QObject::connect(preview.get(), &DSPreview::GraphError,
                     [&](int code, const QString&) { failures.push_back(code); });
    ASSERT_TRUE(preview->StartCamera(kTestCamera));
    ASSERT_TRUE(Running());
    ASSERT_TRUE(ShowsBarsSoon());

    // A failing camera's source reports the failure, and the data-flow error after it; the second
    // may come at once or after the first was reported, while frames still arrive.
    gstplatform::PostTestError(preview->CaptureFilter(), "Could not read from resource.");
    gstplatform::PostTestError(preview->CaptureFilter(), "Internal data stream error.");
    ASSERT_TRUE(WaitFor([&] { return failures.size() > 0; }));
    // This one is posted after the first report has arrived, covering the late order; the one
    // above covers the immediate order.
    gstplatform::PostTestError(preview->CaptureFilter(), "Internal data stream error.");
    // A report of either error still to come would come with the frames delivered after them.
    auto* video = preview->findChild<qtplatform::VideoWindow*>();
    ASSERT_NE(video, nullptr);
    // A QImage's cache key changes with its content, so a different key means a newer frame
    // without comparing pixels.
    const qint64 shownAtTheFailure = video->Frame().cacheKey();
    ASSERT_TRUE(WaitFor([&] { return video->Frame().cacheKey() != shownAtTheFailure; }))
        << "frames are still delivered";
    // Three errors were posted, and one report is expected.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], DSPreview::kGraphFailed);
    EXPECT_EQ(preview->Failure().reason, "Could not read from resource.") << "the first counts";
    // The window still answers and keeps the last picture.
    EXPECT_TRUE(ShowsBars(Shown()));

    preview->StopCamera();
    EXPECT_FALSE(preview->HasGraph());
    ASSERT_TRUE(preview->StartCamera(kTestCamera));
    EXPECT_TRUE(Running());
    // The count is still one, so neither the stop nor the new start reported the old failure
    // again.
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(PreviewOnGst, AStreamThatEndsIsAFailure) {
    std::vector<int> failures;
    QObject::connect(preview.get(), &DSPreview::GraphError,
                     [&](int code, const QString&) { failures.push_back(code); });
    ASSERT_TRUE(preview->StartCamera(kTestCamera));
    GstElement* pipeline = Graph()->Pipeline();

    // The message names the pipeline as its source, as a real end of stream does on the bus.
    // Posting hands over ownership of the message, so it is not released here.
    gst_element_post_message(pipeline, gst_message_new_eos(GST_OBJECT(pipeline)));

    ASSERT_TRUE(WaitFor([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<int>{DSPreview::kGraphFailed});
    // The code is the same as for an error; only the cause tells an ended stream from a broken
    // one.
    EXPECT_EQ(preview->Failure().cause, QuartzTypeLib::FailureCause::Ended);
}

}  // namespace
