// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the fake camera's frames are made of, read straight from v4l2src: baseline JPEGs that an
// independent decoder reads (with or without Huffman tables), black first frames, a late first
// frame, and corrupt frames as a webcam sends them.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/PipelineHarness.h"

using namespace fakecamtest;
using fakecam::FakeCameras;

namespace {

// Owns a copy of one frame's bytes, so it stays valid after the GStreamer sample it came from is
// released.
struct RawFrame {
    std::vector<std::uint8_t> bytes;
    std::uint64_t sequence;  // v4l2src puts the V4L2 sequence number in the offset
    bool corrupted;
};

// Frames straight from v4l2src, as the camera filled them.
std::vector<RawFrame> PullRaw(const std::string& node, const std::string& caps, int count) {
    // With sync=false the sink hands frames over as they arrive instead of waiting for their
    // timestamps.
    Pipeline pipeline("v4l2src device=" + node + " ! " + caps + " ! appsink name=sink sync=false");
    pipeline.Play();
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline.Get()), "sink");
    std::vector<RawFrame> frames;
    // The five seconds apply to each frame, not to the whole run. A timeout or the end of the
    // stream leaves the loop with fewer than `count` frames, so callers check the size before they
    // index the result.
    while (int(frames.size()) < count) {
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
        if (!sample) break;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        // The bytes are copied while the buffer is mapped. The buffer belongs to the sample, so
        // releasing the sample below is enough.
        frames.push_back({std::vector<std::uint8_t>(map.data, map.data + map.size),
                          GST_BUFFER_OFFSET(buffer),
                          GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_CORRUPTED)});
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    return frames;
}

// Walks the JPEG's segments from offset 2, just past the two-byte start marker. A segment is 0xFF,
// its marker and a big-endian length that counts its own two bytes but not the marker: one at
// offset 2 with length 67 puts the next at 2 + 2 + 67 = 71.
bool HasMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker) {
    for (std::size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == 0xFF;) {
        if (jpeg[i + 1] == marker) return true;
        // Compressed data after the scan header has no segment lengths to follow, so the search
        // ends here. Tables are expected before it.
        if (jpeg[i + 1] == 0xDA) return false;  // the scan follows
        i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    return false;
}

// The luma sampling factors of a baseline JPEG's frame header: 0x21 is 4:2:2, 0x22 4:2:0.
int LumaSampling(const std::vector<std::uint8_t>& jpeg) {
    for (std::size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == 0xFF;) {
        // From the segment's 0xFF, the sampling byte of the first component follows marker and
        // length (4 bytes), precision (1), height and width (4), component count (1) and component
        // id (1), which makes offset 11.
        if (jpeg[i + 1] == 0xC0) return jpeg[i + 11];
        i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    // No 0xC0 header was found, as in a progressive JPEG; -1 equals none of the factors a test
    // expects.
    return -1;
}

// djpeg from libjpeg-turbo, a decoder outside GStreamer.
Frame DecodeWithDjpeg(const std::vector<std::uint8_t>& jpeg) {
    // Lies in the camera folder, so RemoveAll() in TearDown deletes it; each call overwrites the
    // last frame.
    std::string path = FakeCameras::Dir() + "/frame.jpg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before djpeg opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    Frame frame;
    std::FILE* pipe = popen(("djpeg -pnm '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return frame;
    int maxValue = 0;
    if (std::fscanf(pipe, "P6 %d %d %d", &frame.width, &frame.height, &maxValue) == 3) {
        // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
        // the fscanf format instead could swallow pixel values that look like blanks.
        std::fgetc(pipe);
        frame.rgb.resize(std::size_t(frame.width) * frame.height * 3);
        // Trims the buffer to what was really read, so truncated output shows as a short `rgb`; a
        // full 1280x720 frame has 2,764,800 bytes.
        frame.rgb.resize(std::fread(frame.rgb.data(), 1, frame.rgb.size(), pipe));
    }
    pclose(pipe);
    return frame;
}

// TearDown also runs after a failed ASSERT, and after the test body's pipelines are destroyed, so
// each test can reuse the id "cam" in an empty folder.
class Frames : public testing::Test {
protected:
    void TearDown() override { FakeCameras::RemoveAll(); }
};

TEST_F(Frames, MjpegFramesAreBaselineJpegsThatAnyDecoderReads) {
    struct Case {
        std::vector<std::string> conf;
        bool tables;
        int sampling;
    };
    for (const Case& c : {Case{{"formats=MJPG:1280x720@30"}, true, 0x21},
                          Case{{"formats=MJPG:1280x720@30", "mjpeg_no_dht=1"}, false, 0x21},
                          Case{{"formats=MJPG:1280x720@30", "subsampling=420"}, true, 0x22}}) {
        // The last line of each description is the setting that tells the cases apart.
        SCOPED_TRACE(c.conf.back());
        // Adding "cam" again replaces its description and node, so the rounds need no cleanup
        // between them.
        std::vector<RawFrame> frames =
            PullRaw(FakeCameras::AddCamera("cam", c.conf), "image/jpeg", 2);
        ASSERT_EQ(frames.size(), 2u);
        for (const RawFrame& raw : frames) {
            const std::vector<std::uint8_t>& jpeg = raw.bytes;
            // Guards the indexing of the first and last two bytes below.
            ASSERT_GT(jpeg.size(), 4u);
            EXPECT_TRUE(jpeg[0] == 0xFF && jpeg[1] == 0xD8) << "starts with SOI";
            EXPECT_TRUE(jpeg[jpeg.size() - 2] == 0xFF && jpeg.back() == 0xD9) << "ends with EOI";
            EXPECT_EQ(HasMarker(jpeg, 0xC4), c.tables) << "Huffman tables";
            EXPECT_EQ(LumaSampling(jpeg), c.sampling) << "baseline frame header";
            Frame decoded = DecodeWithDjpeg(jpeg);
            ASSERT_EQ(decoded.width, 1280);
            ASSERT_EQ(decoded.height, 720);
            EXPECT_TRUE(ShowsPattern(decoded));
        }
    }
}

TEST_F(Frames, TheFirstFramesCanBeBlack) {
    std::string node = FakeCameras::AddCamera("cam", {"black_frames=2"});
    Pipeline pipeline("v4l2src device=" + node +
                      " ! videoconvert ! video/x-raw,format=RGB ! appsink name=sink sync=false");
    pipeline.Play();
    std::vector<Frame> frames = pipeline.Pull(4, 5000);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(IsBlack(frames[0]));
    EXPECT_TRUE(IsBlack(frames[1]));
    EXPECT_TRUE(ShowsPattern(frames[2]));
    EXPECT_TRUE(ShowsPattern(frames[3]));
}

// After the black frames the picture brightens over `ramp_frames` frames to the full pattern, as
// a sensor's automatic exposure brings it up.
TEST_F(Frames, ThePictureCanBrightenAfterTheStart) {
    // Average of all colour bytes, from 0 for black to 255 for white.
    const auto mean = [](const Frame& frame) {
        double sum = 0;
        for (std::uint8_t value : frame.rgb) sum += value;
        return sum / static_cast<double>(frame.rgb.size());
    };
    for (const char* format : {"formats=YUYV:640x480@30", "formats=MJPG:640x480@30"}) {
        SCOPED_TRACE(format);
        std::string node =
            FakeCameras::AddCamera("cam", {format, "black_frames=1", "ramp_frames=3"});
        // decodebin lets one pipeline serve both formats: it decodes the JPEGs and passes raw
        // video on.
        Pipeline pipeline("v4l2src device=" + node +
                          " ! decodebin ! videoconvert ! video/x-raw,format=RGB ! appsink "
                          "name=sink sync=false");
        pipeline.Play();
        std::vector<Frame> frames = pipeline.Pull(6, 5000);
        ASSERT_EQ(frames.size(), 6u);
        EXPECT_TRUE(IsBlack(frames[0]));
        // Frame 0 is black, frames 1 to 3 are the ramp and frame 4 is the first at full
        // brightness, so there are four rises to check, each of more than 5 levels.
        for (int i = 1; i <= 4; ++i)
            EXPECT_GT(mean(frames[i]), mean(frames[i - 1]) + 5) << "frame " << i << " brighter";
        EXPECT_FALSE(ShowsPattern(frames[3])) << "still dimmed";
        EXPECT_TRUE(ShowsPattern(frames[4]));
        EXPECT_TRUE(ShowsPattern(frames[5]));
        // The stream ends before its camera's files are removed, and the next format starts with
        // an empty folder.
        pipeline.Stop();
        FakeCameras::RemoveAll();
    }
}

TEST_F(Frames, TheFirstFrameCanComeLate) {
    std::string node = FakeCameras::AddCamera("cam", {"first_frame_ms=500"});
    // Taken before the pipeline exists, so the time includes its start-up. That can only lengthen
    // it, which is why the test checks a lower bound.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(PullRaw(node, "video/x-raw", 1).size(), 1u);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

TEST_F(Frames, CorruptMjpegFramesArriveFlaggedAndTruncated) {
    std::string node =
        FakeCameras::AddCamera("cam", {"formats=MJPG:640x480@30", "corrupt_every=3"});
    std::vector<RawFrame> frames = PullRaw(node, "image/jpeg", 6);
    ASSERT_EQ(frames.size(), 6u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The camera counts frames from one: with corrupt_every=3 the corrupt ones are the third
        // and sixth, at indices 2 and 5.
        bool corrupt = (i + 1) % 3 == 0;
        const std::vector<std::uint8_t>& jpeg = frames[i].bytes;
        EXPECT_EQ(frames[i].corrupted, corrupt) << i;
        // A truncated frame has lost its end marker, so the marker must be present exactly when
        // the frame is not corrupt.
        EXPECT_EQ(jpeg[jpeg.size() - 2] == 0xFF && jpeg.back() == 0xD9, !corrupt) << i;
    }
    EXPECT_LT(frames[2].bytes.size(), frames[1].bytes.size());
}

TEST_F(Frames, ShortRawFramesAreDroppedByV4l2src) {
    std::string node = FakeCameras::AddCamera("cam", {"corrupt_every=2"});
    // Short frames never reach the sink, so three whole ones still arrive. Their sequence numbers
    // show the gaps: 0, 2 and 4, for example, differ by 4 from first to last.
    std::vector<RawFrame> frames = PullRaw(node, "video/x-raw", 3);
    ASSERT_EQ(frames.size(), 3u);
    for (const RawFrame& frame : frames) EXPECT_EQ(frame.bytes.size(), 640u * 480 * 2);
    // Every second frame was short: the ones that arrive are every other frame.
    EXPECT_GE(frames[2].sequence - frames[0].sequence, 4u);
}

}  // namespace
