// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The pane's picture of a raw camera frame, made three ways in the same run: GStreamer's video
// converter scaling and converting in one pass (what the preview does), libyuv splitting the
// packed frame into planes, scaling them with a box filter and converting the small planes
// (YUY2ToI422, I422Scale, I422ToARGBMatrix), and libyuv converting at full size and scaling the
// BGRx picture (YUY2ToARGB, ARGBScale). Frames are the test source's YUY2 bars at 1280x720 and
// 1920x1080; the pane is the main window's, 320x262 device pixels inside its frame.
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <libyuv.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/RunBenchmarks.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/frames/FrameConverter.h"

namespace {

constexpr int kPaneWidth = 320, kPaneHeight = 262;

struct Frame {
    Frame(int width, int height) {
        gstplatform::EnsureGstInitialized();
        const std::string description =
            "videotestsrc num-buffers=1 ! video/x-raw,format=YUY2,width=" + std::to_string(width) +
            ",height=" + std::to_string(height) + " ! appsink name=sink";
        GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ);
    }
    ~Frame() {
        gst_video_frame_unmap(&frame);
        gst_sample_unref(sample);
    }
    const std::uint8_t* Data() const {
        return static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    }
    int Stride() const { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0); }
    int Width() const { return GST_VIDEO_INFO_WIDTH(&info); }
    int Height() const { return GST_VIDEO_INFO_HEIGHT(&info); }

    GstSample* sample;
    GstVideoInfo info;
    GstVideoFrame frame;
};

std::vector<std::uint8_t> pane(std::size_t(kPaneWidth) * kPaneHeight * 4);

void GStreamerConverter(benchmark::State& state) {
    Frame in(int(state.range(0)), int(state.range(1)));
    gstplatform::FrameConverter converter(gstplatform::FrameConverter::Purpose::Preview);
    const gstplatform::BgrxRows rows{pane.data(), kPaneWidth * 4, {kPaneWidth, kPaneHeight}};
    for (auto _ : state) converter.Convert(in.frame, rows);
}

void LibyuvPlanesScaledThenConverted(benchmark::State& state) {
    Frame in(int(state.range(0)), int(state.range(1)));
    const int width = in.Width(), height = in.Height(), half = (width + 1) / 2;
    std::vector<std::uint8_t> y(std::size_t(width) * height), u(std::size_t(half) * height),
        v(std::size_t(half) * height);
    const int paneHalf = (kPaneWidth + 1) / 2;
    std::vector<std::uint8_t> py(std::size_t(kPaneWidth) * kPaneHeight),
        pu(std::size_t(paneHalf) * kPaneHeight), pv(std::size_t(paneHalf) * kPaneHeight);
    for (auto _ : state) {
        libyuv::YUY2ToI422(in.Data(), in.Stride(), y.data(), width, u.data(), half, v.data(), half,
                           width, height);
        libyuv::I422Scale(y.data(), width, u.data(), half, v.data(), half, width, height, py.data(),
                          kPaneWidth, pu.data(), paneHalf, pv.data(), paneHalf, kPaneWidth,
                          kPaneHeight, libyuv::kFilterBox);
        libyuv::I422ToARGBMatrix(py.data(), kPaneWidth, pu.data(), paneHalf, pv.data(), paneHalf,
                                 pane.data(), kPaneWidth * 4, &libyuv::kYuvH709Constants,
                                 kPaneWidth, kPaneHeight);
    }
}

void LibyuvConvertedThenScaled(benchmark::State& state) {
    Frame in(int(state.range(0)), int(state.range(1)));
    const int width = in.Width(), height = in.Height();
    std::vector<std::uint8_t> full(std::size_t(width) * height * 4);
    for (auto _ : state) {
        libyuv::YUY2ToARGB(in.Data(), in.Stride(), full.data(), width * 4, width, height);
        libyuv::ARGBScale(full.data(), width * 4, width, height, pane.data(), kPaneWidth * 4,
                          kPaneWidth, kPaneHeight, libyuv::kFilterBox);
    }
}

}  // namespace

BENCHMARK(GStreamerConverter)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(LibyuvPlanesScaledThenConverted)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(LibyuvConvertedThenScaled)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    RunRegisteredBenchmarks(argc, argv);
    return 0;
}
