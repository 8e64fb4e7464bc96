// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A preview nobody can see makes no picture for its pane: while the window it sits in is hidden
// or unmapped (on Qt's offscreen platform a hidden window is reported not exposed, as X11 reports
// an unmapped or minimized one), the camera's frames are kept as they arrive, a snapshot still
// takes the newest one, and the pane's picture is made again from the first frame after the
// window is shown.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/qt/VideoWindow.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/integration/LivePreview.h"
#include "tests/seams/GstTesting.h"

namespace graphtest {
namespace {

using namespace std::chrono_literals;
using gstplatform::NewestFrameHasPanePicture;
using gstplatform::WaitForNextFrame;

class UnseenPreview : public LivePreview {
protected:
    std::shared_ptr<IMediaControl> graph() const { return Graph(); }
    qtplatform::VideoWindow* video() const {
        return preview->findChild<qtplatform::VideoWindow*>();
    }
};

TEST_F(UnseenPreview, MakesNoPanePictureWhileItsWindowIsNotExposed) {
    ASSERT_TRUE(preview->StartCamera(kTestCamera)) << preview->Error;
    ASSERT_TRUE(WaitFor([&] {
        return video() && preview->windowHandle()->isExposed() &&
               NewestFrameHasPanePicture(graph());
    }));

    preview->hide();
    ASSERT_TRUE(WaitFor([&] { return !preview->windowHandle()->isExposed(); }));
    EXPECT_TRUE(video()->PictureSize().isEmpty());
    // Frames keep arriving, and none of them is drawn for the pane.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(WaitForNextFrame(graph(), 5s));
        EXPECT_FALSE(NewestFrameHasPanePicture(graph())) << "frame " << frame;
    }
    // A snapshot still takes the newest frame at full size.
    ASSERT_TRUE(WaitForNextFrame(graph(), 5s));
    const QImage newest = Picture();
    EXPECT_TRUE(ShowsBars(newest));
    EXPECT_EQ(newest.size(), QSize(640, 480));
    auto snapshot = preview->Snap();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(preview->Error, 0);

    preview->show();
    ASSERT_TRUE(WaitFor([&] { return preview->windowHandle()->isExposed(); }));
    EXPECT_FALSE(video()->PictureSize().isEmpty());
    ASSERT_TRUE(WaitForNextFrame(graph(), 5s));
    EXPECT_TRUE(NewestFrameHasPanePicture(graph())) << "the first frame after the window is shown";
}

// Before its window first reaches the screen the video window still gets its picture, so that
// the picture shows at once.
TEST_F(UnseenPreview, AWindowOnItsWayToTheScreenGetsItsPicture) {
    preview->hide();
    preview = std::make_unique<DSPreview>();
    ASSERT_TRUE(preview->StartCamera(kTestCamera)) << preview->Error;
    ASSERT_TRUE(WaitForNextFrame(graph(), 5s));
    ASSERT_TRUE(WaitForNextFrame(graph(), 5s));
    EXPECT_TRUE(NewestFrameHasPanePicture(graph()));
}

}  // namespace
}  // namespace graphtest
