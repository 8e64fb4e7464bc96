// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The renderer's frame work on real frames: JPEG frames decoded at full and reduced sizes,
// the pane's picture made from raw and JPEG frames, the snapshot's packed DIB, and the
// brightness read while a picture settles. Frames come from GStreamer's test source and
// encoder; JPEG test frames are also made by Qt's own writer.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <vector>

#include "platform/gst/core/GstInit.h"
#include "platform/gst/frames/FrameBrightness.h"
#include "platform/gst/frames/PackedDib.h"
#include "platform/gst/frames/PaneRenderer.h"
#include "platform/qt/BgrxImage.h"
#include "tests/integration/GraphTestSupport.h"

namespace {

using graphtest::FirstSample;
using graphtest::ShowsBars;
using gstplatform::BgrxRows;
using gstplatform::JpegDecoder;
using gstplatform::PaneRenderer;
using gstplatform::PixelSize;

using Sample = std::shared_ptr<GstSample>;

Sample Bars(const char* format, int width, int height) {
    return FirstSample("videotestsrc num-buffers=1 ! video/x-raw,format=" + std::string(format) +
                       ",width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                       " ! appsink name=sink");
}

Sample JpegBars(int width, int height) {
    return FirstSample(
        "videotestsrc num-buffers=1 ! video/x-raw,format=I420,width=" + std::to_string(width) +
        ",height=" + std::to_string(height) + " ! jpegenc ! appsink name=sink");
}

// The same frame data under other caps, or cut to `bytes`.
Sample Recast(const Sample& sample, const char* caps, std::size_t bytes = 0) {
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    GstBuffer* data = bytes ? gst_buffer_copy_region(buffer, GST_BUFFER_COPY_MEMORY, 0, bytes)
                            : gst_buffer_ref(buffer);
    GstCaps* newCaps =
        caps ? gst_caps_from_string(caps) : gst_caps_copy(gst_sample_get_caps(sample.get()));
    GstSample* made = gst_sample_new(data, newCaps, nullptr, nullptr);
    gst_buffer_unref(data);
    gst_caps_unref(newCaps);
    return Sample(made, &gst_sample_unref);
}

// A JPEG written by Qt: the top half red, the bottom half blue.
std::vector<std::uint8_t> TwoBandJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return {data.begin(), data.end()};
}

bool IsRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool IsBlue(QRgb p) {
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) > 200;
}

BgrxRows RowsOf(QImage& image) {
    return {image.bits(), image.bytesPerLine(), {image.width(), image.height()}};
}

TEST(JpegFrame, DecodesAtFullAndReducedSizesTheRightWayUp) {
    const std::vector<std::uint8_t> jpeg = TwoBandJpeg(640, 480);
    JpegDecoder decoder;
    struct Case {
        int eighths;
        PixelSize size;
    };
    for (const Case& c : {Case{8, {640, 480}}, Case{4, {320, 240}}, Case{2, {160, 120}},
                          Case{1, {80, 60}}, Case{3, {240, 180}}}) {
        SCOPED_TRACE(c.eighths);
        ASSERT_EQ(decoder.Size(jpeg.data(), jpeg.size(), c.eighths), c.size);
        EXPECT_EQ(JpegDecoder::ScaledSize({640, 480}, c.eighths), c.size) << "as libjpeg rounds";
        QImage top(c.size.width, c.size.height, QImage::Format_RGB32);
        ASSERT_TRUE(decoder.Decode(jpeg.data(), jpeg.size(), c.eighths, RowsOf(top),
                                   JpegDecoder::Quality::Preview))
            << decoder.Error();
        EXPECT_TRUE(IsRed(top.pixel(c.size.width / 2, 2)));
        EXPECT_TRUE(IsBlue(top.pixel(c.size.width / 2, c.size.height - 3)));

        // Bottom-up rows, as a packed DIB holds them: the top of the picture is the last row.
        QImage bottomUp(c.size.width, c.size.height, QImage::Format_RGB32);
        const std::ptrdiff_t stride = bottomUp.bytesPerLine();
        ASSERT_TRUE(decoder.Decode(jpeg.data(), jpeg.size(), c.eighths,
                                   {bottomUp.scanLine(c.size.height - 1), -stride, c.size},
                                   JpegDecoder::Quality::Full));
        EXPECT_TRUE(IsBlue(bottomUp.pixel(c.size.width / 2, 2)));
        EXPECT_TRUE(IsRed(bottomUp.pixel(c.size.width / 2, c.size.height - 3)));
    }
}

TEST(JpegFrame, ThePaneGetsTheSmallestReducedSizeThatCoversIt) {
    struct Case {
        PixelSize frame, pane;
        int eighths;
    };
    for (const Case& c : {Case{{1920, 1080}, {320, 180}, 2}, Case{{1920, 1080}, {240, 135}, 1},
                          Case{{1280, 720}, {320, 240}, 3}, Case{{640, 480}, {640, 480}, 8},
                          Case{{640, 480}, {800, 600}, 8}, Case{{640, 480}, {322, 242}, 5}}) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " to " << c.pane.width);
        EXPECT_EQ(JpegDecoder::EighthsToCover(c.frame, c.pane), c.eighths);
    }
}

TEST(JpegFrame, DamagedAndLyingFramesAreRefusedWithACause) {
    const std::vector<std::uint8_t> jpeg = TwoBandJpeg(64, 48);
    // The frame's size in its start-of-frame marker, set far beyond any camera's.
    std::vector<std::uint8_t> huge = jpeg;
    for (std::size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 7] = 0xFF;  // height and width 65280 and more
            break;
        }
    const std::vector<std::uint8_t> noise(500, 0x5A);
    JpegDecoder decoder;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    for (const Case& c : {Case{"cut inside its header", {jpeg.begin(), jpeg.begin() + 20}},
                          Case{"not a JPEG", noise}, Case{"a size beyond any camera's", huge}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decoder.Size(c.data.data(), c.data.size()));
        EXPECT_FALSE(decoder.Error().empty());
        QImage rows(64, 48, QImage::Format_RGB32);
        EXPECT_FALSE(decoder.Decode(c.data.data(), c.data.size(), 8, RowsOf(rows),
                                    JpegDecoder::Quality::Full));
    }
    // Rows of another size than the frame's are not written past.
    QImage small(32, 24, QImage::Format_RGB32);
    EXPECT_FALSE(
        decoder.Decode(jpeg.data(), jpeg.size(), 8, RowsOf(small), JpegDecoder::Quality::Full));
    // The decoder goes on with the next good frame.
    EXPECT_EQ(decoder.Size(jpeg.data(), jpeg.size()), (PixelSize{64, 48}));
}

TEST(PaneRenderer, MakesThePanePictureAtThePaneSizeFromRawAndJpegFrames) {
    struct Case {
        const char* what;
        Sample sample;
        PixelSize pane;
    };
    for (const Case& c :
         {Case{"YUY2 1280x720", Bars("YUY2", 1280, 720), {320, 180}},
          Case{"I420 640x480 at its own size", Bars("I420", 640, 480), {640, 480}},
          Case{"NV12 640x480 enlarged", Bars("NV12", 640, 480), {800, 600}},
          Case{"JPEG 1280x720", JpegBars(1280, 720), {320, 180}},
          Case{"JPEG 640x480 at its own size", JpegBars(640, 480), {640, 480}},
          Case{"JPEG 640x480 on a scale-2 screen", JpegBars(640, 480), {644, 484}}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.sample, nullptr);
        PaneRenderer renderer;
        toolkit::SharedBgrxPicture picture;
        EXPECT_EQ(renderer.Render(c.sample.get(), picture), PaneRenderer::Outcome::NoPane)
            << "nothing is converted while no pane is shown";
        EXPECT_EQ(picture, nullptr);
        renderer.SetTargetSize(c.pane);
        ASSERT_EQ(renderer.Render(c.sample.get(), picture), PaneRenderer::Outcome::Rendered);
        const QImage shown = qtplatform::ImageOf(picture);
        EXPECT_EQ(shown.size(), QSize(c.pane.width, c.pane.height));
        EXPECT_TRUE(ShowsBars(shown));
    }
}

// A steady stream allocates nothing: a picture nobody holds any more is drawn over, never one
// that is still shown.
TEST(PaneRenderer, ReusesAPictureOnlyOnceNobodyHoldsIt) {
    Sample frame = Bars("YUY2", 320, 240);
    PaneRenderer renderer;
    renderer.SetTargetSize({160, 120});
    toolkit::SharedBgrxPicture shown, next;
    ASSERT_EQ(renderer.Render(frame.get(), shown), PaneRenderer::Outcome::Rendered);
    ASSERT_EQ(renderer.Render(frame.get(), next), PaneRenderer::Outcome::Rendered);
    EXPECT_NE(next->Bits(), shown->Bits());
    const std::uint8_t* released = next->Bits();
    next.reset();
    ASSERT_EQ(renderer.Render(frame.get(), next), PaneRenderer::Outcome::Rendered);
    EXPECT_EQ(next->Bits(), released);
    EXPECT_TRUE(ShowsBars(qtplatform::ImageOf(shown))) << "the picture on show is untouched";
}

TEST(PaneRenderer, FramesThatCannotBeShownAreUnreadable) {
    Sample jpeg = JpegBars(320, 240);
    Sample raw = Bars("YUY2", 320, 240);
    struct Case {
        const char* what;
        Sample sample;
    };
    for (const Case& c :
         {Case{"a JPEG frame cut short in its header", Recast(jpeg, nullptr, 100)},
          Case{"raw caps larger than the data",
               Recast(raw, "video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1")},
          Case{"neither raw nor JPEG",
               Recast(raw, "audio/x-raw,format=S16LE,rate=8000,channels=1")}}) {
        SCOPED_TRACE(c.what);
        PaneRenderer renderer;
        renderer.SetTargetSize({160, 120});
        toolkit::SharedBgrxPicture picture;
        EXPECT_EQ(renderer.Render(c.sample.get(), picture), PaneRenderer::Outcome::Unreadable);
        EXPECT_EQ(picture, nullptr);
    }
}

// A snapshot is the frame's full size as its data gives it, bottom-up, whatever its caps claim.
TEST(PackedDibWriter, WritesTheFullFrameBottomUpFromItsOwnSize) {
    Sample jpeg = JpegBars(640, 480);
    struct Case {
        const char* what;
        Sample sample;
    };
    for (const Case& c : {Case{"raw", Bars("YUY2", 640, 480)}, Case{"JPEG", jpeg},
                          Case{"JPEG whose caps give another size",
                               Recast(jpeg, "image/jpeg,width=320,height=240,framerate=30/1")}}) {
        SCOPED_TRACE(c.what);
        gstplatform::PackedDibWriter writer;
        auto size = writer.FrameSize(c.sample.get());
        ASSERT_EQ(size, (PixelSize{640, 480})) << writer.Error();
        std::vector<std::uint8_t> dib(gstplatform::PackedDibSize(*size));
        ASSERT_TRUE(writer.Write(c.sample.get(), *size, dib.data())) << writer.Error();
        std::int32_t header[3];
        std::memcpy(header, dib.data(), sizeof header);
        EXPECT_EQ(header[0], 40);
        EXPECT_EQ(header[1], 640);
        EXPECT_EQ(header[2], 480) << "positive: bottom-up";
        QImage upright(640, 480, QImage::Format_RGB32);
        for (int row = 0; row < 480; ++row)
            std::memcpy(upright.scanLine(479 - row), dib.data() + 40 + std::size_t(row) * 640 * 4,
                        640 * 4);
        EXPECT_TRUE(ShowsBars(upright));
    }
    gstplatform::PackedDibWriter writer;
    EXPECT_FALSE(writer.FrameSize(Recast(jpeg, nullptr, 100).get()));
    EXPECT_NE(writer.Error().find("damaged"), std::string::npos) << writer.Error();
}

// One frame of the test source in one colour (0xAARRGGBB), as `caps` and the elements after it
// make it.
Sample SolidFrame(unsigned argb, const std::string& caps, const std::string& after = "") {
    return FirstSample("videotestsrc num-buffers=1 pattern=solid-color foreground-color=" +
                       std::to_string(argb) + " ! " + caps + after + " ! appsink name=sink");
}

// The mean brightness the settled shutter reads from each frame: raw frames of the formats
// cameras send (packed and planar YUV, RGB orders) and JPEG frames, with or without the pane's
// picture.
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
