// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "platform/qt/PictureImage.h"
#include "tests/platform/TestDib.h"

namespace {

// Builds device-independent bitmaps in memory, wraps them in OLE pictures, and checks the QImage
// that comes back pixel by pixel. A test passes its rows through MakeDib and this helper, then
// either converts the picture whole with ImageFromPicture, or takes its bitmap with DrawableBitmap
// and scales that with ScaledImageFromBitmap. The picture is created as owner of the bitmap
// handle, so the bitmap lives no longer than the picture; the last test relies on that. The
// creation result is dropped here, which is why callers check the pointer before they use it.
std::shared_ptr<ole::IPictureDisp> PictureOf(gdi::HBITMAP dib) {
    std::shared_ptr<ole::IPictureDisp> picture;
    ole::OleCreatePictureIndirect({16, ole::PICTYPE_BITMAP, dib, 0}, ole::IID_IDispatch, true,
                                  picture);
    return picture;
}

TEST(PictureImage, DrawsTheRowsTheRightWayUp) {
    // Memory rows: first {red, green}, then {blue, white}; 2x2 at 32 bits.
    const std::vector<std::uint8_t> rows = {0,   0, 255, 0, 0,   255, 0,   0,
                                            255, 0, 0,   0, 255, 255, 255, 0};
    // The sign of the height says how the rows run. With 2 the first memory row is the bottom one,
    // so the top left pixel is blue and the bottom right is green; with -2 the first memory row is
    // the top one, which gives red and white.
    struct Case {
        const char* name;
        std::int32_t height;
        QRgb topLeft, bottomRight;
    };
    for (const Case& c : {Case{"bottom-up", 2, qRgb(0, 0, 255), qRgb(0, 255, 0)},
                          Case{"top-down", -2, qRgb(255, 0, 0), qRgb(255, 255, 255)}}) {
        SCOPED_TRACE(c.name);
        auto picture = PictureOf(testdib::MakeDib(testdib::Header(2, c.height, 32), {}, rows));
        ASSERT_NE(picture, nullptr);
        QImage image = qtplatform::ImageFromPicture(*picture);
        ASSERT_EQ(image.size(), QSize(2, 2));
        EXPECT_EQ(image.pixel(0, 0), c.topLeft);
        EXPECT_EQ(image.pixel(1, 1), c.bottomRight);
    }
}

// A 2x2-block picture scaled to the pane's size: the frame-sized bitmap is read in place, and the
// picture is stretched the right way up whichever way its rows run and whatever their format.
TEST(PictureImage, ScalesTheBitmapToThePaneTheRightWayUp) {
    // 64x32 pixels: the top half red, the bottom half blue, as the picture shows them.
    const int width = 64, height = 32;
    struct Case {
        const char* name;
        std::int32_t biHeight;
        std::int16_t bits;
    };
    for (const Case& c :
         {Case{"32-bit bottom-up", height, 32}, Case{"32-bit top-down", -height, 32},
          Case{"24-bit bottom-up", height, 24}}) {
        SCOPED_TRACE(c.name);
        const int bytesPerPixel = c.bits / 8;
        // Rows of a DIB are padded to a multiple of four bytes. At this width both depths come out
        // even already: 64 * 3 = 192 and 64 * 4 = 256.
        const int stride = (width * bytesPerPixel + 3) & ~3;
        std::vector<std::uint8_t> rows(std::size_t(stride) * height);
        for (int memoryRow = 0; memoryRow < height; ++memoryRow) {
            // Turns a row's place in memory into its place on screen. Bottom-up, memory row 0 is
            // shown row 31 and so belongs to the blue half; top-down the two numbers agree.
            const int shownRow = c.biHeight > 0 ? height - 1 - memoryRow : memoryRow;
            const bool top = shownRow < height / 2;
            for (int x = 0; x < width; ++x) {
                std::uint8_t* pixel = &rows[std::size_t(memoryRow) * stride + x * bytesPerPixel];
                pixel[0] = top ? 0 : 255;  // blue
                pixel[2] = top ? 255 : 0;  // red
            }
        }
        auto picture =
            PictureOf(testdib::MakeDib(testdib::Header(width, c.biHeight, c.bits), {}, rows));
        ASSERT_NE(picture, nullptr);
        auto bitmap = qtplatform::DrawableBitmap(*picture);
        ASSERT_NE(bitmap, nullptr);
        // Each target pixel stands for a block of 4x4 source pixels. Row 1 comes from source rows
        // 4 to 7 and row 6 from rows 24 to 27, both clear of the colour change at row 16, so the
        // colours must be exact.
        QImage scaled = qtplatform::ScaledImageFromBitmap(*bitmap, QSize(16, 8));
        ASSERT_EQ(scaled.size(), QSize(16, 8));
        EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
        EXPECT_EQ(scaled.pixel(8, 1), qRgb(255, 0, 0));
        EXPECT_EQ(scaled.pixel(8, 6), qRgb(0, 0, 255));
        // A default QSize is invalid (-1 by -1), and the answer to it is a null image.
        EXPECT_TRUE(qtplatform::ScaledImageFromBitmap(*bitmap, QSize()).isNull());
    }
}

// Every pixel of a frame counts in the pane's picture: a one-pixel black and white check comes
// out grey, where a scaler that samples would show black or white, or moiré.
TEST(PictureImage, AFineCheckScalesToItsMeanGrey) {
    // The first pane divides the frame evenly, 4x4 source pixels to one. The second does not (160
    // / 15 is about 10.7 and 120 / 9 about 13.3), so its blocks cut through source pixels and need
    // weighting.
    for (const QSize pane : {QSize(40, 30), QSize(15, 9)}) {
        const int width = 160, height = 120;
        std::vector<std::uint8_t> rows(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    rows[(std::size_t(y) * width + x) * 4 + channel] = (x + y) % 2 ? 255 : 0;
        auto picture = PictureOf(testdib::MakeDib(testdib::Header(width, height, 32), {}, rows));
        ASSERT_NE(picture, nullptr);
        QImage scaled =
            qtplatform::ScaledImageFromBitmap(*qtplatform::DrawableBitmap(*picture), pane);
        ASSERT_EQ(scaled.size(), pane);
        // Half the pixels are 0 and half 255, a mean of 127.5; the tolerance of 2 leaves room for
        // rounding and uneven blocks.
        for (int y = 0; y < pane.height(); ++y)
            for (int x = 0; x < pane.width(); ++x)
                ASSERT_NEAR(qGray(scaled.pixel(x, y)), 128, 2) << x << "," << y;
    }
}

TEST(PictureImage, APaletteFrameUsesItsColours) {
    // One top-down row of three pixels, each an index into the two colours. Index 1 comes first,
    // so pixel 0 must be 0xA0B0C0, with red in the high byte of the entry.
    auto picture = PictureOf(testdib::MakeDib(testdib::Header(3, -1, 8, gdi::BI_RGB, 2),
                                              {0x102030, 0xA0B0C0}, {1, 0, 1}));
    QImage image = qtplatform::ImageFromPicture(*picture);
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xA0, 0xB0, 0xC0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0x10, 0x20, 0x30));
}

TEST(PictureImage, NoImageForAPictureWithoutReadablePixels) {
    auto header = testdib::Header(4, 2, 16, 0x32595559);
    // 4 x 2 pixels at two bytes each make 16 bytes.
    header.biSizeImage = 16;
    auto opaque = PictureOf(testdib::MakeDib(header, {}, {}));
    ASSERT_NE(opaque, nullptr);
    EXPECT_TRUE(qtplatform::ImageFromPicture(*opaque).isNull());

    auto deleted = PictureOf(testdib::MakeDib(testdib::Header(1, 1, 32), {}, {}));
    // The handle is read before the picture goes, because dropping the picture takes its bitmap
    // along and leaves a handle that names nothing.
    gdi::HBITMAP handle = deleted->Handle();
    deleted.reset();
    // Reports whatever handle it is given, so a picture can outlive its bitmap.
    struct Stale : ole::IPictureDisp {
        ole::OLE_HANDLE handle;
        ole::OLE_HANDLE Handle() const override { return handle; }
        ole::OLE_HANDLE hPal() const override { return 0; }
    } stale;
    stale.handle = handle;
    EXPECT_TRUE(qtplatform::ImageFromPicture(stale).isNull());
    EXPECT_EQ(qtplatform::DrawableBitmap(stale), nullptr);
    EXPECT_EQ(qtplatform::DrawableBitmap(*opaque), nullptr);
}

}  // namespace
