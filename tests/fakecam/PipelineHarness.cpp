// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/fakecam/PipelineHarness.h"

#include <dirent.h>
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstdlib>
#include <sstream>

#include "tests/fakecam/fakecam_pattern.h"

namespace fakecamtest {

// Builds a GStreamer pipeline from its text form, waits on its bus for an error or the end of the
// stream, and copies frames from its appsink into tightly packed RGB vectors. The frame checks
// then work on those copies alone, so they stay valid after the pipeline is gone. They compare a
// grid of background points first, then read the counter strip, and use its value to find where
// the marker has to be. Bus messages are consumed as they are read, so the order of waits matters.
std::string BusError::Describe() const {
    std::ostringstream text;
    text << g_quark_to_string(domain) << " " << code << " from " << source << ": \"" << message
         << "\" (" << debug << ")";
    return text.str();
}

void Frame::Pixel(int x, int y, unsigned& r, unsigned& g, unsigned& b) const {
    // Pixels are packed row after row: (2,1) in a 640 wide frame starts at byte (640 + 2) * 3 =
    // 1926. The coordinates are not checked, so callers must keep them inside the frame.
    const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
    r = p[0];
    g = p[1];
    b = p[2];
}

Pipeline::Pipeline(const std::string& description) {
    GError* error = nullptr;
    pipeline_ = gst_parse_launch(description.c_str(), &error);
    // gst_parse_launch can return a partly built pipeline together with an error. That one is
    // dropped as well, so Parsed() is true only for a description that was understood in full. The
    // other methods use pipeline_ unchecked and need Parsed() to hold.
    if (error) {
        ADD_FAILURE() << description << ": " << error->message;
        g_error_free(error);
        if (pipeline_) gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
}

Pipeline::~Pipeline() {
    if (!pipeline_) return;
    // GStreamer requires an element to be in the NULL state before its last reference goes.
    Stop();
    gst_object_unref(pipeline_);
}

GstStateChangeReturn Pipeline::Play() {
    // A good start may also return ASYNC or, for a live source, NO_PREROLL, so compare the result
    // with FAILURE and not with SUCCESS.
    return gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

GstStateChangeReturn Pipeline::Stop() {
    // By default a GstPipeline flushes its bus on the way to NULL, so wait for an expected error
    // before calling this.
    return gst_element_set_state(pipeline_, GST_STATE_NULL);
}

std::optional<BusError> Pipeline::WaitForError(int timeoutMs) {
    GstBus* bus = gst_element_get_bus(pipeline_);
    // Messages of other types that arrive before the match are discarded, and the match itself is
    // taken off the bus, so a second call does not see the same error again. A timeout of 0 only
    // looks at what is already there.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, GstClockTime(timeoutMs) * GST_MSECOND,
                                   GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    gst_object_unref(bus);
    if (!message) return std::nullopt;
    std::optional<BusError> result;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        // The strings are copied here because the GError, the debug text and the message are all
        // released below. The debug text may be null, which std::string cannot be built from.
        result = BusError{error->domain, error->code, GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
                          error->message, debug ? debug : ""};
        g_error_free(error);
        g_free(debug);
    }
    gst_message_unref(message);
    return result;
}

bool Pipeline::WaitForEos(int timeoutMs) {
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, GstClockTime(timeoutMs) * GST_MSECOND,
                                   GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    gst_object_unref(bus);
    // An error ends the wait early and counts as false, just as a timeout does. It is consumed
    // too, so WaitForError cannot report it afterwards.
    bool eos = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    return eos;
}

std::vector<Frame> Pipeline::Pull(int count, int timeoutMs) {
    std::vector<Frame> frames;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
    if (!sink) {
        ADD_FAILURE() << "the pipeline has no element named sink";
        return frames;
    }
    for (int i = 0; i < count; ++i) {
        // The timeout applies to each frame, so Pull(6, 5000) may take up to 30 s. A null sample
        // means timeout or end of stream, and the frames gathered so far are returned.
        GstSample* sample =
            gst_app_sink_try_pull_sample(GST_APP_SINK(sink), GstClockTime(timeoutMs) * GST_MSECOND);
        if (!sample) break;
        GstVideoInfo info;
        gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
        // The copy below assumes one plane with three bytes per pixel, so another format has to
        // stop here.
        if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_RGB) {
            ADD_FAILURE() << "the sink gets "
                          << gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&info))
                          << ", not RGB";
            gst_sample_unref(sample);
            break;
        }
        GstVideoFrame video;
        if (gst_video_frame_map(&video, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
            Frame frame;
            frame.width = GST_VIDEO_FRAME_WIDTH(&video);
            frame.height = GST_VIDEO_FRAME_HEIGHT(&video);
            frame.rgb.resize(std::size_t(frame.width) * frame.height * 3);
            const auto* pixels =
                static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0));
            // GStreamer pads RGB rows to a multiple of four bytes: a width of 322 gives 966 bytes
            // of pixels in a stride of 968. Copying row by row drops the padding, which
            // Frame::Pixel does not allow for.
            int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
            for (int y = 0; y < frame.height; ++y)
                std::copy_n(pixels + std::size_t(y) * stride, frame.width * 3,
                            frame.rgb.begin() + std::size_t(y) * frame.width * 3);
            frames.push_back(std::move(frame));
            gst_video_frame_unmap(&video);
        }
        gst_sample_unref(sample);
    }
    gst_object_unref(sink);
    return frames;
}

namespace {
unsigned Luma(const Frame& frame, int x, int y) {
    unsigned r, g, b;
    frame.Pixel(x, y, r, g, b);
    // The weights add up to 1000, so white stays 255, while pure red gives 76245 / 1000 = 76.
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// Points away from everything that blurs in subsampled chroma: quadrant borders, the marker's
// band and the counter strip.
std::vector<std::pair<int, int>> SamplePoints(const Frame& frame) {
    const unsigned w = frame.width, h = frame.height;
    const unsigned splitX = fakecam_split_x(w), splitY = fakecam_split_y(h);
    fakecam_rect marker = fakecam_marker(w, h, 0);
    fakecam_rect strip = fakecam_counter(w, h);
    std::vector<std::pair<int, int>> points;
    for (unsigned i = 0; i < 12; ++i)
        for (unsigned j = 0; j < 12; ++j) {
            // Centres of a 12 by 12 grid: with a width of 640 the first columns are at 26, 80 and
            // 133.
            unsigned x = (2 * i + 1) * w / 24, y = (2 * j + 1) * h / 24;
            // True when the two are less than 8 pixels apart. Both sides add because an unsigned
            // subtraction could wrap around.
            auto near = [](unsigned a, unsigned b) { return a + 8 > b && b + 8 > a; };
            if (near(x, splitX) || near(y, splitY)) continue;
            // Only the marker's y and height are used, so the whole band is left out whatever the
            // counter says. This relies on the marker moving sideways only.
            if (y + 8 > marker.y && y < marker.y + marker.height + 8) continue;
            if (y + 8 > strip.y) continue;
            points.emplace_back(int(x), int(y));
        }
    return points;
}
}  // namespace

unsigned CounterOf(const Frame& frame) {
    fakecam_rect strip = fakecam_counter(frame.width, frame.height);
    // The leftmost block is bit 0. Each is read at its centre, away from blurred edges: bright,
    // dark, bright and then all dark reads as 1 + 4 = 5.
    unsigned counter = 0;
    for (unsigned bit = 0; bit < FAKECAM_COUNTER_BITS; ++bit)
        if (Luma(frame, int(bit * FAKECAM_COUNTER_BLOCK + FAKECAM_COUNTER_BLOCK / 2),
                 int(strip.y + strip.height / 2)) > 128)
            counter |= 1u << bit;
    return counter;
}

testing::AssertionResult ShowsPattern(const Frame& frame) {
    for (auto [x, y] : SamplePoints(frame)) {
        unsigned r, g, b;
        frame.Pixel(x, y, r, g, b);
        fakecam_rgb expected = fakecam_background(frame.width, frame.height, x, y);
        if (!fakecam_close(expected, r, g, b))
            return testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << r << ","
                                               << g << "," << b << ", expected " << int(expected.r)
                                               << "," << int(expected.g) << "," << int(expected.b);
    }
    unsigned counter = CounterOf(frame);
    // A misread strip is reported as such here, before its value is used to place the marker.
    if (counter >= FAKECAM_CYCLE) return testing::AssertionFailure() << "counter reads " << counter;
    fakecam_rect marker = fakecam_marker(frame.width, frame.height, counter);
    unsigned r, g, b;
    frame.Pixel(int(marker.x + marker.width / 2), int(marker.y + marker.height / 2), r, g, b);
    if (!fakecam_close(fakecam_white, r, g, b))
        return testing::AssertionFailure() << "no marker at x=" << marker.x << " for frame "
                                           << counter << ": " << r << "," << g << "," << b;
    return testing::AssertionSuccess();
}

testing::AssertionResult IsBlack(const Frame& frame) {
    // The marker band and the counter strip are not sampled, so this says nothing about them.
    for (auto [x, y] : SamplePoints(frame)) {
        unsigned r, g, b;
        frame.Pixel(x, y, r, g, b);
        if (!fakecam_close(fakecam_black, r, g, b))
            return testing::AssertionFailure()
                   << "pixel (" << x << "," << y << ") is " << r << "," << g << "," << b;
    }
    return testing::AssertionSuccess();
}

int OpenFileCount() {
    // The descriptor that opendir holds is counted too, so compare two counts instead of reading
    // one as absolute. The result is 0 if the directory cannot be opened.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace fakecamtest
