// The mean brightness the settled shutter reads from each frame: raw frames of the formats
// cameras send (packed and planar YUV, RGB orders, grey) and JPEG frames, with or without the
// pane's picture. Frames of one solid colour come from GStreamer's test source and encoder.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/gst/core/GstInit.h"
#include "platform/gst/frames/FrameBrightness.h"

namespace {

using Sample = std::shared_ptr<GstSample>;

// One frame of the test source in one colour (0xAARRGGBB), as `caps` and the elements after it
// make it.
Sample SolidFrame(unsigned argb, const std::string& caps, const std::string& after = "") {
    gstplatform::EnsureGstInitialized();
    const std::string description =
        "videotestsrc num-buffers=1 pattern=solid-color foreground-color=" + std::to_string(argb) +
        " ! " + caps + after + " ! appsink name=sink";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return nullptr;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return Sample(sample, &gst_sample_unref);
}

struct Colour {
    const char* name;
    unsigned argb;
    double luma;  // BT.601, full range
};

constexpr Colour kColours[] = {
    {"black", 0xFF000000, 0},  {"grey", 0xFF808080, 128},    {"white", 0xFFFFFFFF, 255},
    {"red", 0xFFFF0000, 76.2}, {"green", 0xFF00FF00, 149.7}, {"blue", 0xFF0000FF, 29.1},
};

TEST(FrameBrightness, RawFramesOfEveryCameraFormatReadTheirLuma) {
    // (Not GRAY8: the test source draws it in limited range while its caps say full range.)
    for (const char* format :
         {"YUY2", "UYVY", "YVYU", "I420", "NV12", "Y42B", "BGRx", "xRGB", "RGBA", "RGB", "BGR"}) {
        for (const Colour& colour : kColours) {
            SCOPED_TRACE(std::string(format) + " " + colour.name);
            Sample frame = SolidFrame(
                colour.argb, std::string("video/x-raw,format=") + format + ",width=320,height=240");
            ASSERT_TRUE(frame);
            gstplatform::FrameBrightness brightness;
            const std::optional<double> mean = brightness.Of(frame.get(), nullptr);
            ASSERT_TRUE(mean);
            EXPECT_NEAR(*mean, colour.luma, 3.0);
        }
    }
}

TEST(FrameBrightness, AJpegFrameReadsThePanePictureWhenThereIsOneElseDecodesReduced) {
    Sample frame =
        SolidFrame(0xFF808080, "video/x-raw,format=I420,width=1280,height=720", " ! jpegenc");
    ASSERT_TRUE(frame);
    gstplatform::FrameBrightness brightness;
    const std::optional<double> decoded = brightness.Of(frame.get(), nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(*decoded, 128, 3.0);

    // The pane's picture of that frame is what is read when there is one.
    std::shared_ptr<toolkit::BgrxPicture> pane = toolkit::BgrxPicture::Make(64, 36);
    ASSERT_TRUE(pane);
    std::memset(pane->Bits(), 200, std::size_t(pane->Stride()) * pane->Height());
    const std::optional<double> fromPane = brightness.Of(frame.get(), pane.get());
    ASSERT_TRUE(fromPane);
    EXPECT_NEAR(*fromPane, 200, 1.0);
}

TEST(FrameBrightness, FormatsWithoutPlainLumaBytesAndDamagedFramesGiveNoReading) {
    gstplatform::FrameBrightness brightness;
    Sample packed16 = SolidFrame(0xFF808080, "video/x-raw,format=RGB16,width=64,height=48");
    ASSERT_TRUE(packed16);
    EXPECT_FALSE(brightness.Of(packed16.get(), nullptr));

    Sample jpeg =
        SolidFrame(0xFF808080, "video/x-raw,format=I420,width=64,height=48", " ! jpegenc");
    ASSERT_TRUE(jpeg);
    GstBuffer* cut =
        gst_buffer_copy_region(gst_sample_get_buffer(jpeg.get()), GST_BUFFER_COPY_MEMORY, 0, 20);
    Sample damaged(gst_sample_new(cut, gst_sample_get_caps(jpeg.get()), nullptr, nullptr),
                   &gst_sample_unref);
    gst_buffer_unref(cut);
    EXPECT_FALSE(brightness.Of(damaged.get(), nullptr));
}

}  // namespace
