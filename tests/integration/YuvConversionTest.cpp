// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The snapshot's full-size conversion with libyuv against GStreamer's video converter on the
// same frames: the formats cameras send, in the colour matrices and ranges they declare, at odd
// widths and with padded rows, written bottom-up as a packed DIB has them.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gst/frames/FrameConverter.h"
#include "platform/gst/frames/YuvToBgrx.h"
#include "tests/integration/GraphTestSupport.h"

namespace {

using gstplatform::BgrxRows;
using gstplatform::FrameConverter;
using gstplatform::PixelSize;

using Sample = std::shared_ptr<GstSample>;

// One frame of the test source's bars in these caps.
Sample Bars(const std::string& caps) {
    return graphtest::FirstSample("videotestsrc num-buffers=1 ! " + caps + " ! appsink name=sink");
}

// A mapped frame of `sample`, copied into rows `padding` pixels wider than needed when asked.
struct Frame {
    Frame(const Sample& sample, guint padding) {
        GstVideoInfo info;
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()));
        GstVideoFrame source;
        gst_video_frame_map(&source, &info, gst_sample_get_buffer(sample.get()), GST_MAP_READ);
        GstVideoAlignment align;
        gst_video_alignment_reset(&align);
        align.padding_right = padding;
        gst_video_info_align(&info, &align);
        buffer = gst_buffer_new_allocate(nullptr, info.size, nullptr);
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READWRITE);
        gst_video_frame_copy(&frame, &source);
        gst_video_frame_unmap(&source);
    }
    ~Frame() {
        gst_video_frame_unmap(&frame);
        gst_buffer_unref(buffer);
    }
    GstBuffer* buffer;
    GstVideoFrame frame;
};

// Bottom-up rows over `memory`, as a packed DIB lays them out.
BgrxRows BottomUp(std::vector<std::uint8_t>& memory, PixelSize size) {
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(size.width) * 4;
    memory.assign(std::size_t(rowBytes) * size.height, 0);
    return {memory.data() + rowBytes * (size.height - 1), -rowBytes, size};
}

struct Case {
    const char* format;
    int width, height;
    const char* colorimetry;
    guint padding;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.format << " " << c.width << "x" << c.height << " " << c.colorimetry << " padding "
         << c.padding;
}

class LibyuvAgainstGstreamer : public testing::TestWithParam<Case> {};

TEST_P(LibyuvAgainstGstreamer, GivesTheSameColoursTheSameWayUp) {
    const Case& c = GetParam();
    Sample sample =
        Bars("video/x-raw,format=" + std::string(c.format) + ",width=" + std::to_string(c.width) +
             ",height=" + std::to_string(c.height) + ",colorimetry=" + c.colorimetry);
    ASSERT_TRUE(sample);
    Frame in(sample, c.padding);
    const PixelSize size{c.width, c.height};
    std::vector<std::uint8_t> byLibyuv, byGstreamer;
    ASSERT_TRUE(gstplatform::ConvertWithLibyuv(in.frame, BottomUp(byLibyuv, size)));
    FrameConverter reference(FrameConverter::Purpose::Full);
    ASSERT_TRUE(reference.Convert(in.frame, BottomUp(byGstreamer, size)));

    // Chroma is filtered differently at the edges of the bars and blocks (libyuv repeats each
    // chroma sample, GStreamer's converter interpolates), a few per cent of the pixels, and libyuv
    // keeps its BT.709 and BT.2020 blue factor to 8 bits, which leaves deep blue up to 13 levels
    // darker. A wrong matrix, range or row order puts most of the picture further apart than that.
    std::vector<int> differences;
    differences.reserve(byLibyuv.size());
    long total = 0;
    for (std::size_t i = 0; i < byLibyuv.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel) {
            differences.push_back(std::abs(byLibyuv[i + channel] - byGstreamer[i + channel]));
            total += differences.back();
        }
    std::sort(differences.begin(), differences.end());
    const double mean = double(total) / differences.size();
    const int percentile95 = differences[differences.size() * 95 / 100];
    EXPECT_LT(mean, 4.5);
    EXPECT_LE(percentile95, 13);

    // A snapshot's conversion in bands side by side gives the very same rows: each band's planes
    // start at its own first row (half of it for 4:2:0 chroma).
    for (int bands : {2, 3}) {
        std::vector<std::uint8_t> inBands;
        ASSERT_TRUE(
            gstplatform::ConvertWithLibyuvInBands(in.frame, BottomUp(inBands, size), bands));
        EXPECT_TRUE(inBands == byLibyuv) << bands << " bands";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LibyuvAgainstGstreamer,
    testing::Values(Case{"YUY2", 640, 480, "bt601", 0}, Case{"YUY2", 1280, 720, "bt709", 0},
                    Case{"YUY2", 321, 241, "bt709", 8}, Case{"YUY2", 320, 240, "jpeg", 0},
                    Case{"UYVY", 641, 480, "bt601", 0}, Case{"UYVY", 640, 360, "bt709", 16},
                    Case{"I420", 640, 480, "bt601", 0}, Case{"I420", 641, 359, "bt709", 8},
                    Case{"YV12", 320, 240, "bt601", 0}, Case{"NV12", 640, 480, "bt709", 0},
                    Case{"NV12", 319, 241, "bt601", 24}, Case{"NV21", 640, 480, "bt601", 0},
                    Case{"Y42B", 321, 240, "bt709", 0}, Case{"Y444", 320, 240, "bt2020", 8},
                    Case{"BGRx", 321, 240, "sRGB", 8}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = std::string(info.param.format) + "_" + std::to_string(info.param.width) +
                           "x" + std::to_string(info.param.height) + "_" + info.param.colorimetry;
        if (info.param.padding) name += "_padded";
        return name;
    });

// Formats and matrices libyuv has no conversion for are left to GStreamer's converter.
TEST(LibyuvConversion, LeavesWhatItDoesNotCoverUntouched) {
    for (const char* caps : {"video/x-raw,format=RGB,width=64,height=48",
                             "video/x-raw,format=YUY2,width=64,height=48,colorimetry=smpte240m",
                             "video/x-raw,format=GRAY16_LE,width=64,height=48"}) {
        SCOPED_TRACE(caps);
        Sample sample = Bars(caps);
        ASSERT_TRUE(sample);
        Frame in(sample, 0);
        std::vector<std::uint8_t> memory;
        BgrxRows rows = BottomUp(memory, {64, 48});
        EXPECT_FALSE(gstplatform::ConvertWithLibyuv(in.frame, rows));
        EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), std::ptrdiff_t(memory.size()));
    }
}

}  // namespace
