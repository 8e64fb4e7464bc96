// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// GStreamer's real v4l2src streams fake cameras: raw YUYV in both buffer modes and MJPEG (with
// and without Huffman tables), decoded to pixels that match the pattern, with a moving marker.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/PipelineHarness.h"
#include "tests/fakecam/fakecam_pattern.h"

using namespace fakecamtest;
using fakecam::FakeCameras;

namespace {

// Drives one test body through a table of camera setups: a case configures the camera, picks the
// buffer mode and caps for v4l2src, and gives the size expected at the far end. The test turns the
// case into a pipeline description, pulls six frames and checks each for size and pattern. The
// marker positions derived from the frame counters are gathered in a set, which shows that the
// frames are not one picture repeated.
struct StreamCase {
    const char* name;
    std::vector<std::string> conf;
    const char* ioMode;
    const char* caps;  // what v4l2src is asked for
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StreamCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class Stream : public testing::TestWithParam<StreamCase> {
protected:
    // Runs after the test body has returned, also when an ASSERT ended it early, so the local
    // pipeline is already destroyed when the cameras go.
    void TearDown() override { FakeCameras::RemoveAll(); }
};

TEST_P(Stream, DeliversThePatternWithAMovingMarker) {
    const StreamCase& c = GetParam();
    std::string node = FakeCameras::AddCamera("cam", c.conf);
    // A prefix test: the caps may go on with a size, as in "image/jpeg,width=1920,height=1080",
    // and still need the decoder.
    bool jpeg = std::string(c.caps).rfind("image/jpeg", 0) == 0;
    // The caps filter right after v4l2src makes it choose among the camera's formats and sizes.
    // With sync=false the appsink hands frames over as they arrive, without waiting for their
    // timestamps.
    Pipeline pipeline("v4l2src device=" + node + " io-mode=" + c.ioMode + " ! " + c.caps +
                      (jpeg ? " ! jpegdec" : "") +
                      " ! videoconvert ! video/x-raw,format=RGB ! appsink name=sink sync=false");
    ASSERT_TRUE(pipeline.Parsed());
    ASSERT_NE(pipeline.Play(), GST_STATE_CHANGE_FAILURE);

    std::vector<Frame> frames = pipeline.Pull(6, 5000);
    ASSERT_EQ(frames.size(), 6u) << pipeline.WaitForError(0).value_or(BusError{}).Describe();
    std::set<unsigned> markerPositions;
    for (const Frame& frame : frames) {
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        EXPECT_TRUE(ShowsPattern(frame));
        markerPositions.insert(fakecam_marker(c.width, c.height, CounterOf(frame)).x);
    }
    // Six frames must give at least five positions, so a single repeat is tolerated and a second
    // one fails.
    EXPECT_GE(markerPositions.size(), 5u) << "the marker moves from frame to frame";
}

// The final lambda makes the case name part of the test name, so names must be unique and free of
// spaces or dashes. Where the caps give no size, the camera offers only one, which settles the
// expected width and height.
INSTANTIATE_TEST_SUITE_P(
    Formats, Stream,
    testing::Values(
        StreamCase{
            "YuyvMmap", {"formats=YUYV:640x480@30"}, "mmap", "video/x-raw,format=YUY2", 640, 480},
        StreamCase{"YuyvDmabuf",
                   {"formats=YUYV:640x480@30"},
                   "dmabuf",
                   "video/x-raw,format=YUY2",
                   640,
                   480},
        StreamCase{"Mjpeg1080",
                   {"formats=MJPG:1920x1080@30,YUYV:640x480@30"},
                   "auto",
                   "image/jpeg,width=1920,height=1080",
                   1920,
                   1080},
        StreamCase{"Mjpeg1080WithoutHuffmanTables",
                   {"formats=MJPG:1920x1080@30", "mjpeg_no_dht=1"},
                   "auto",
                   "image/jpeg",
                   1920,
                   1080},
        StreamCase{"Mjpeg420",
                   {"formats=MJPG:1280x720@30", "subsampling=420"},
                   "mmap",
                   "image/jpeg",
                   1280,
                   720},
        StreamCase{"SmallerYuyvSizeOfTwo",
                   {"formats=YUYV:640x480@30;15,YUYV:320x240@30"},
                   "auto",
                   "video/x-raw,format=YUY2,width=320,height=240",
                   320,
                   240}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace
