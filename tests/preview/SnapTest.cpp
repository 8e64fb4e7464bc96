// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Snap on the in-memory graph: the codes it sets, the calls it makes, and the picture it gives.
#include <chrono>
#include <cstring>

#include "platform/qt/PictureImage.h"
#include "platform/toolkit/PlatformError.h"
#include "tests/preview/DSDib2PicProbe.h"
#include "tests/preview/PreviewFixture.h"

namespace {

// Gives each pixel its own colour, so that a flipped, shifted or channel-swapped picture fails the
// comparison: x * 4 is red, y * 5 green and x ^ y blue. Pixel (3, 2) becomes 0x0C0A01. Red fits
// its byte up to x = 63 and green up to y = 51; a larger frame would carry into the next channel.
std::uint32_t Pattern(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint32_t>((x * 4) << 16 | (y * 5) << 8 | ((x ^ y) & 0xFF));
}

// The tests set up the script, start the camera, call Snap and then compare the graph's log with
// the calls they expect.
class Snap : public PreviewFixture {
protected:
    // The size and the frame go into the script before the camera starts. The log position is
    // taken last, so that the calls of the start itself stay out of what a test compares.
    void StartWithFrame(std::int32_t width, std::int32_t height) {
        script->videoWidth = width;
        script->videoHeight = height;
        script->frame = fakes::MakePackedDib32(width, height, &Pattern);
        ASSERT_TRUE(preview->StartCamera(kCamera));
        logFrom = script->log.size();
    }
    // Leaves out the PictureSettled questions, so that a test can compare the exact order of the
    // other calls.
    std::vector<std::string> SnapCalls() const {
        return LogSince(logFrom, {"Pause", "Run", "Stop", "GetState", "GetCurrentImage"});
    }
    std::size_t logFrom = 0;
};

TEST_F(Snap, WithoutAGraphSetsCode200AndMakesNoGraphCall) {
    EXPECT_EQ(preview->Snap(), nullptr);
    EXPECT_EQ(preview->Error, DSPreview::kNoGraph);
    EXPECT_TRUE(script->log.empty());
}

// The camera must run on after a snapshot, so Run has to follow the copy of the frame.
TEST_F(Snap, GivesThePausedFramesPixelsAndRunsTheGraphAgain) {
    StartWithFrame(64, 48);
    // An old code put here shows that a successful Snap sets Error back to 0.
    preview->Error = 123;
    auto picture = preview->Snap();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(preview->Error, 0);
    // For 64 x 48 the buffer asked for is 4 * (3072 + 40) = 12448 bytes; the 40 is multiplied
    // along with the pixel count.
    EXPECT_EQ(SnapCalls(), (std::vector<std::string>{
                               "Pause", "GetState 16",
                               "GetCurrentImage " + std::to_string(4 * (64 * 48 + 40)), "Run"}));
    EXPECT_EQ(fakes::LastGraph()->state, QuartzTypeLib::State_Running);
    EXPECT_EQ(DSDib2Pic::ModuleStateProbe::MemoryDC(), 0);

    QImage image = qtplatform::ImageFromPicture(*picture);
    // The loop below reads every pixel by its coordinates, so a wrong size has to end the test
    // here.
    ASSERT_EQ(image.size(), QSize(64, 48));
    // The mask drops the alpha byte, which Pattern leaves at zero.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, Pattern(x, y)) << x << "," << y;
}

// Three polls find the pause still pending and the fourth finds it complete, which makes four
// GetState calls.
TEST_F(Snap, WaitsThroughSlowPollsForThePause) {
    StartWithFrame(8, 8);
    script->pollsToComplete = 3;
    EXPECT_NE(preview->Snap(), nullptr);
    EXPECT_EQ(LogSince(logFrom, {"GetState"}).size(), 4u);
}

// After a failed pause Snap asks for no picture and does not call Run either. The failure is armed
// after the start, so only the snapshot meets it.
TEST_F(Snap, APauseThatFailsSetsCode300AndLeavesTheGraphAsItIs) {
    StartWithFrame(8, 8);
    script->getStateFailsFor = {QuartzTypeLib::State_Paused};
    EXPECT_EQ(preview->Snap(), nullptr);
    EXPECT_EQ(preview->Error, DSPreview::kPauseFailed);
    EXPECT_EQ(SnapCalls(), (std::vector<std::string>{"Pause", "GetState 16"}));
}

TEST_F(Snap, APauseThatNeverCompletesEndsWithCode300) {
    StartWithFrame(8, 8);
    // The shorter limit ends the wait after 30 ms; with -1 the pause stays pending however often
    // it is polled.
    DSPreviewTesting::SetStateWaitLimit(*preview, std::chrono::milliseconds(30));
    script->pollsToComplete = -1;
    EXPECT_EQ(preview->Snap(), nullptr);
    EXPECT_EQ(preview->Error, DSPreview::kPauseFailed);
    EXPECT_EQ(LogSince(logFrom, {"GetCurrentImage", "Run"}), std::vector<std::string>{});
}

// A snapshot right after a start waits for the picture to settle, before it freezes the graph.
TEST_F(Snap, WaitsUntilThePictureHasSettledThenPauses) {
    struct Case {
        const char* what;
        int settlePolls;
        // One more than settlePolls: the last question is the one answered with yes.
        std::size_t questions;
    };
    const Case cases[] = {
        {"a settled picture is taken at once", 0, 1},
        {"a settling picture is waited for", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the start, so that the new graph begins with this many unsettled answers.
        script->settlePolls = c.settlePolls;
        StartWithFrame(8, 8);
        EXPECT_NE(preview->Snap(), nullptr);
        EXPECT_EQ(preview->Error, 0);
        std::vector<std::string> expected(c.questions, "PictureSettled");
        expected.push_back("Pause");
        EXPECT_EQ(LogSince(logFrom, {"PictureSettled", "Pause"}), expected);
        // The next case starts the camera afresh on the same control.
        preview->StopCamera();
    }
}

// Passing the settle limit is no error: the picture is taken as it is and Error stays 0.
TEST_F(Snap, APictureThatNeverSettlesIsTakenAtTheLimit) {
    DSPreviewTesting::SetSettleWaitLimit(*preview, std::chrono::milliseconds(40));
    script->settlePolls = -1;
    StartWithFrame(8, 8);
    EXPECT_NE(preview->Snap(), nullptr);
    EXPECT_EQ(preview->Error, 0);
    const std::vector<std::string> calls = LogSince(logFrom, {"PictureSettled", "Pause", "Run"});
    // How many polls fit into 40 ms depends on the machine, so only the end of the list is fixed.
    // Four entries mean at least two questions before Pause and Run.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[calls.size() - 3], "PictureSettled");
    EXPECT_EQ(calls[calls.size() - 2], "Pause");
    EXPECT_EQ(calls.back(), "Run");
}

TEST_F(Snap, AFrameWhoseHeaderLiesSetsCode600AfterTheGraphRunsAgain) {
    StartWithFrame(64, 48);
    gdi::BITMAPINFOHEADER header;
    // The frame is a plain byte buffer, so the header is copied out, changed and copied back.
    std::memcpy(&header, script->frame.data(), sizeof header);
    header.biHeight = 4800;  // far more rows than the buffer holds
    std::memcpy(script->frame.data(), &header, sizeof header);
    // Counted after the start, so that only objects left behind by the failed Snap make a
    // difference.
    const std::size_t liveBefore = gdi::LiveObjectCount();

    EXPECT_EQ(preview->Snap(), nullptr);
    EXPECT_EQ(preview->Error, DSPreview::kNoPicture);
    EXPECT_EQ(SnapCalls().back(), "Run");
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

TEST_F(Snap, NoFrameYetSetsCode600AndTheGraphRunsAgain) {
    // A snapshot right after the start, before the camera delivered a frame: the renderer
    // refuses to copy one.
    StartWithFrame(64, 48);
    // StartWithFrame fills the frame, so it can be emptied only afterwards.
    script->frame.clear();

    EXPECT_EQ(preview->Snap(), nullptr);
    EXPECT_EQ(preview->Error, DSPreview::kNoPicture);
    EXPECT_EQ(SnapCalls().back(), "Run");
    EXPECT_EQ(preview->State(), QuartzTypeLib::State_Running);
}

// 65536 x 32768 is 2^31 pixels, one more than a signed 32-bit number holds. 30000 x 20000 is 600
// million pixels, which fits, but at four bytes each the 2.4 billion bytes do not.
TEST_F(Snap, AVideoSizeWhoseBufferOverflowsRaisesErrorSixBeforeTakingTheFrame) {
    for (auto [width, height] : {std::pair{65536, 32768}, std::pair{30000, 20000}}) {
        // The start uses a small size; the large one is set afterwards, so that Snap is the call
        // that meets it.
        StartWithFrame(8, 8);
        script->videoWidth = width;
        script->videoHeight = height;
        try {
            preview->Snap();
            ADD_FAILURE() << "no error for " << width << "x" << height;
        } catch (const toolkit::PlatformError& error) {
            EXPECT_EQ(error.Number(), toolkit::kOverflow);
        }
        EXPECT_EQ(LogSince(logFrom, {"GetCurrentImage"}), std::vector<std::string>{});
        preview->StopCamera();
    }
}

}  // namespace
