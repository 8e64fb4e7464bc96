// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/gdiplus/GdiPlusFlat.h"
#include "tests/doubles/TempFolder.h"
#include "tests/platform/TestDib.h"
#include "tests/seams/GdiPlusProbe.h"
#include "tests/seams/PlatformFaults.h"

namespace {

using namespace gdiplus;
using testdib::Header;
using testdib::MakeDib;

// The picture djpeg decodes from a JPEG file, as packed RGB rows.
struct Decoded {
    // Both stay 0 when djpeg gives no readable header, so a caller's size check catches a failed
    // decode.
    int width = 0, height = 0;
    std::string rgb;
    // x and y must lie inside the picture, as nothing checks them here. In a picture 33 wide,
    // At(16, 2) reads the three bytes from (2 * 33 + 16) * 3 = 246 and returns them as 0xRRGGBB.
    std::uint32_t At(int x, int y) const {
        const auto* p = reinterpret_cast<const std::uint8_t*>(rgb.data()) + (y * width + x) * 3;
        return std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
    }
};
// Runs djpeg through the shell and parses the binary PPM it prints. The path stands in single
// quotes, so it must not contain one itself.
Decoded Decode(const std::string& jpeg) {
    Decoded decoded;
    std::FILE* pipe = popen(("djpeg -pnm '" + jpeg + "'").c_str(), "r");
    if (!pipe) return decoded;
    int maxValue = 0;
    // A greyscale JPEG comes out of djpeg as P5, which does not match here and leaves the sizes at
    // 0.
    if (std::fscanf(pipe, "P6 %d %d %d", &decoded.width, &decoded.height, &maxValue) == 3) {
        // One whitespace byte separates the header from the samples. A space in the scanf format
        // would skip it too, but could also swallow first samples that happen to look like
        // whitespace.
        std::fgetc(pipe);
        decoded.rgb.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
        // Shrinks the buffer to what really arrived, so a stream cut short does not pass as black
        // pixels.
        decoded.rgb.resize(std::fread(decoded.rgb.data(), 1, decoded.rgb.size(), pipe));
    }
    pclose(pipe);
    return decoded;
}

// Compares channel by channel, so the tolerance is the largest error of a single channel and not a
// sum: with 12, channel values 200 and 190 match but 200 and 187 do not.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}

// Gives a test one live start-up and a temporary folder, and fails it if it leaves an image
// undisposed. Tests that manage start-up themselves use plain TEST instead.
class GdiPlusStarted : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        input.GdiplusVersion = 1;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
        // The leak check compares with this starting count, so images that were alive before the
        // test are not blamed on it.
        imagesBefore_ = GpImageProbe::LiveImageCount();
    }
    void TearDown() override {
        // Counted while the start-up is still live, before the shutdown below.
        EXPECT_EQ(GpImageProbe::LiveImageCount(), imagesBefore_) << "an image was not disposed of";
        GdiplusShutdown(token_);
    }

    // Saves `dib` at quality 100 (or with `parameters`) to `path`.
    Status Save(gdi::HBITMAP dib, const std::string& path, const EncoderParameters* parameters) {
        GpBitmap* bitmap = nullptr;
        Status status = GdipCreateBitmapFromHBITMAP(dib, 0, &bitmap);
        if (status != Ok) return status;
        // Widens byte by byte, which gives correct UTF-16 for ASCII paths only.
        std::u16string name(path.begin(), path.end());
        status = GdipSaveImageToFile(bitmap, name.c_str(), &JpegEncoderClsid, parameters);
        // Disposed of whether or not the save worked, since a failed save would otherwise also
        // trip the leak check in TearDown.
        GdipDisposeImage(bitmap);
        return status;
    }

    fakes::TempFolder folder_;
    ULONG_PTR token_ = 0;
    std::size_t imagesBefore_ = 0;
};

// The result keeps the pointer, not the number, so *value has to outlive any save that uses it.
// Copies of the structure share the same number.
EncoderParameters Quality(std::uint32_t* value) {
    EncoderParameters parameters{};
    parameters.Count = 1;
    parameters.Parameter[0] = {EncoderQuality, 1, EncoderParameterValueTypeLong, value};
    return parameters;
}

// Start-ups are counted: calls work from the first successful GdiplusStartup until the last token
// is shut down. The bitmap handle belongs to gdi and can be made before any of that.
TEST(GdiPlus, CallsNeedALiveStartup) {
    GpBitmap* bitmap = nullptr;
    gdi::HBITMAP dib = MakeDib(Header(2, 2, 32), {}, {});
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(dib, 0, &bitmap), GdiplusNotInitialized);

    GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    // The input is still as constructed, with its version at 0.
    EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), UnsupportedGdiplusVersion) << "version 0";
    input.GdiplusVersion = 4;
    EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), UnsupportedGdiplusVersion);
    input.GdiplusVersion = 1;
    // The start-up takes no output structure, so any non-null pointer in that place is refused,
    // even with a good version.
    int output = 0;
    EXPECT_EQ(GdiplusStartup(&first, &input, &output), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&first, nullptr, nullptr), InvalidParameter);
    // The injected failure is used up by one call; the same arguments succeed just below.
    FailNextStartup(GenericError);
    EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), GenericError);

    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    // Closes the older token first, which shows that the newer one is enough to keep the library
    // running.
    GdiplusShutdown(first);
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(dib, 0, &bitmap), Ok) << "one start-up is still live";
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    GdiplusShutdown(second);
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(dib, 0, &bitmap), GdiplusNotInitialized);
    gdi::DeleteObject(dib);
}

// Runs a table of bad calls against one shared bitmap and expects an exact status and an empty
// folder after each. The calls at the end use the same bitmap, so a refusal must not spoil it.
TEST_F(GdiPlusStarted, RefusesWhatItCannotDoAndWritesNothing) {
    gdi::HBITMAP dib = MakeDib(Header(8, 8, 32), {}, {});
    auto opaqueHeader = Header(4, 2, 16, 0x32595559);
    opaqueHeader.biSizeImage = 16;
    gdi::HBITMAP opaque = MakeDib(opaqueHeader, {}, {});
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(dib, 0, &bitmap), Ok);
    const std::string target = folder_.File("out.jpg");
    const std::u16string name(target.begin(), target.end());
    std::uint32_t quality = 70, tooHigh = 101;
    EncoderParameters good = Quality(&quality), badQuality = Quality(&tooHigh);
    // Each copy departs from the good parameters in one field, so a refusal can only come from
    // that field.
    EncoderParameters twoValues = good, byteType = good, unknownParameter = good;
    twoValues.Parameter[0].NumberOfValues = 2;
    byteType.Parameter[0].Type = 1;
    unknownParameter.Parameter[0].Guid = JpegEncoderClsid;
    // 0xD800 opens a surrogate pair, but u'x' cannot close it, so the name has no valid
    // conversion.
    const char16_t loneSurrogate[] = {u'/', 0xD800, u'x', 0};
    // Only the parent folder is absent here; the rest of the path is well formed.
    const std::string intoFolder = folder_.File("missing/out.jpg");
    const std::u16string missingFolder(intoFolder.begin(), intoFolder.end());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case {
        const char* name;
        std::function<Status()> call;
        Status expected;
    };
    const Case cases[] = {
        {"bitmap of an unknown handle",
         [&] {
             GpBitmap* b;
             // The offset makes a handle value that was not given out in this test.
             return GdipCreateBitmapFromHBITMAP(dib + 4000, 0, &b);
         },
         InvalidParameter},
        {"bitmap of an opaque format",
         [&] {
             GpBitmap* b;
             return GdipCreateBitmapFromHBITMAP(opaque, 0, &b);
         },
         InvalidParameter},
        {"bitmap without a result", [&] { return GdipCreateBitmapFromHBITMAP(dib, 0, nullptr); },
         InvalidParameter},
        {"resolution 0", [&] { return GdipBitmapSetResolution(bitmap, 0, 96); }, InvalidParameter},
        {"vertical resolution 0", [&] { return GdipBitmapSetResolution(bitmap, 96, 0); },
         InvalidParameter},
        {"resolution negative", [&] { return GdipBitmapSetResolution(bitmap, -96, 96); },
         InvalidParameter},
        {"resolution below one dot", [&] { return GdipBitmapSetResolution(bitmap, 0.4f, 96); },
         InvalidParameter},
        {"resolution too fine for the file",
         [&] { return GdipBitmapSetResolution(bitmap, 96, 70000); }, InvalidParameter},
        {"resolution not a number", [&] { return GdipBitmapSetResolution(bitmap, nan, 96); },
         InvalidParameter},
        {"resolution infinite", [&] { return GdipBitmapSetResolution(bitmap, 96, inf); },
         InvalidParameter},
        {"another encoder",
         [&] { return GdipSaveImageToFile(bitmap, name.c_str(), &EncoderQuality, &good); },
         UnknownImageFormat},
        {"quality above 100",
         [&] { return GdipSaveImageToFile(bitmap, name.c_str(), &JpegEncoderClsid, &badQuality); },
         InvalidParameter},
        {"quality with two values",
         [&] { return GdipSaveImageToFile(bitmap, name.c_str(), &JpegEncoderClsid, &twoValues); },
         InvalidParameter},
        {"quality of another type",
         [&] { return GdipSaveImageToFile(bitmap, name.c_str(), &JpegEncoderClsid, &byteType); },
         InvalidParameter},
        {"a parameter it does not know",
         [&] {
             return GdipSaveImageToFile(bitmap, name.c_str(), &JpegEncoderClsid, &unknownParameter);
         },
         NotImplemented},
        {"no file name",
         [&] { return GdipSaveImageToFile(bitmap, nullptr, &JpegEncoderClsid, &good); },
         InvalidParameter},
        {"an empty file name",
         [&] { return GdipSaveImageToFile(bitmap, u"", &JpegEncoderClsid, &good); },
         InvalidParameter},
        {"a name that is not UTF-16",
         [&] { return GdipSaveImageToFile(bitmap, loneSurrogate, &JpegEncoderClsid, &good); },
         InvalidParameter},
        {"a folder that does not exist",
         [&] {
             return GdipSaveImageToFile(bitmap, missingFolder.c_str(), &JpegEncoderClsid, &good);
         },
         FileNotFound},
        {"an image it never made",
         [&] {
             // Points at an EncoderParameters, so the call has to recognise its own images by
             // address before it reads anything through the pointer.
             return GdipSaveImageToFile(reinterpret_cast<GpImage*>(&good), name.c_str(),
                                        &JpegEncoderClsid, &good);
         },
         InvalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
        // Holds after a refused save as well, so neither the target nor a partial or temporary
        // file may remain.
        EXPECT_TRUE(folder_.Names().empty());
    }
    // Just outside these limits, 0.4 and 70000 were refused above. A JFIF header keeps the density
    // in 16 bits, hence 65535.
    EXPECT_EQ(GdipBitmapSetResolution(bitmap, 0.5f, 65535), Ok) << "the extremes a file records";
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), InvalidParameter) << "disposed twice";
    // The variable still holds the old address, which has to be rejected rather than followed.
    EXPECT_EQ(GdipSaveImageToFile(bitmap, name.c_str(), &JpegEncoderClsid, &good),
              InvalidParameter);
    gdi::DeleteObject(dib);
    gdi::DeleteObject(opaque);
}

// Pixel bytes of a colour in one format.
using Encode = std::function<std::vector<std::uint8_t>(std::uint32_t rgb, int index)>;

// Draws the same picture, red above blue, in each pixel format, saves it as JPEG and looks at one
// point in either half. Swapped channels, wrong masks, a wrong stride or a flipped row order would
// put the wrong colour there.
TEST_F(GdiPlusStarted, EveryPixelFormatEncodesItsColoursTheRightWayUp) {
    const std::uint32_t top = 0xC81E1E, bottom = 0x1E1EC8;  // red over blue
    // Takes ints because brace-initialising bytes from computed ints would be a narrowing error.
    auto bytes = [](std::initializer_list<int> list) {
        return std::vector<std::uint8_t>(list.begin(), list.end());
    };
    auto r = [](std::uint32_t c) { return int(c >> 16 & 0xFF); };
    auto g = [](std::uint32_t c) { return int(c >> 8 & 0xFF); };
    auto b = [](std::uint32_t c) { return int(c & 0xFF); };
    struct Case {
        const char* name;
        std::int16_t bits;
        std::uint32_t compression;
        std::vector<std::uint32_t> after;
        Encode encode;  // bytes of one pixel; for fewer than 8 bits, the index
        // Stored with the top row first, which the header expresses as a negative height.
        bool topDown = false;
    };
    // Index 0 is the upper colour and index 1 the lower one, matching the index computed in the
    // loop.
    const std::vector<std::uint32_t> palette = {top, bottom};
    const Case cases[] = {
        {"1 bit", 1, gdi::BI_RGB, palette,
         [](std::uint32_t, int i) { return std::vector<std::uint8_t>{std::uint8_t(i)}; }},
        {"4 bits", 4, gdi::BI_RGB, palette,
         [](std::uint32_t, int i) { return std::vector<std::uint8_t>{std::uint8_t(i)}; }},
        {"8 bits", 8, gdi::BI_RGB, palette,
         [](std::uint32_t, int i) { return std::vector<std::uint8_t>{std::uint8_t(i)}; }},
        {"8 bits top-down", 8, gdi::BI_RGB, palette,
         [](std::uint32_t, int i) { return std::vector<std::uint8_t>{std::uint8_t(i)}; }, true},
        {"16 bits 5-5-5",
         16,
         gdi::BI_RGB,
         {},
         [&](std::uint32_t c, int) {
             // Red 0xC81E1E gives 25, 3 and 3 in five bits, so v is 0x6463, stored low byte first
             // as 63 64.
             int v = r(c) >> 3 << 10 | g(c) >> 3 << 5 | b(c) >> 3;
             return bytes({v & 0xFF, v >> 8});
         }},
        {"16 bits 5-6-5",
         16,
         gdi::BI_BITFIELDS,
         {0xF800, 0x07E0, 0x001F},
         [&](std::uint32_t c, int) {
             // Green keeps six bits here: 0xC81E1E gives 25, 7 and 3, so v is 0xC8E3.
             int v = r(c) >> 3 << 11 | g(c) >> 2 << 5 | b(c) >> 3;
             return bytes({v & 0xFF, v >> 8});
         }},
        {"24 bits",
         24,
         gdi::BI_RGB,
         {},
         [&](std::uint32_t c, int) {
             return bytes({b(c), g(c), r(c)});
         }},
        {"32 bits",
         32,
         gdi::BI_RGB,
         {},
         [&](std::uint32_t c, int) {
             return bytes({b(c), g(c), r(c), 0});
         }},
        {"32 bits top-down",
         32,
         gdi::BI_RGB,
         {},
         [&](std::uint32_t c, int) {
             return bytes({b(c), g(c), r(c), 0});
         },
         true},
        {"32 bits red and blue swapped",
         32,
         gdi::BI_BITFIELDS,
         {0xFF, 0xFF00, 0xFF0000},
         [&](std::uint32_t c, int) {
             // The red mask is 0xFF, the lowest byte, so red comes first in memory.
             return bytes({r(c), g(c), b(c), 0});
         }},
    };
    constexpr int kWidth = 33, kHeight = 18;  // odd sizes: padded rows, partial blocks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows are padded to a multiple of four bytes: 33 pixels take 8 bytes at 1 bit, 20 at 4
        // bits and 100 at 24 bits, where the pixels alone need 99.
        const int stride = (c.bits * kWidth + 31) / 32 * 4;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * kHeight);
        for (int row = 0; row < kHeight; ++row) {
            // row counts through memory and y through the picture. Without topDown, memory row 0
            // is y = 17, the bottom line.
            int y = c.topDown ? row : kHeight - 1 - row;
            int index = y < kHeight / 2 ? 0 : 1;
            std::vector<std::uint8_t> pixel = c.encode(index ? bottom : top, index);
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* at = pixels.data() + row * stride;
                if (c.bits < 8) {
                    int bit = x * c.bits;
                    // The leftmost pixel goes into the highest bits. At 4 bits, x = 0 shifts by 4
                    // and x = 1 by 0; at 1 bit, x = 10 lands in byte 1 shifted by 5. The OR relies
                    // on the buffer starting out zeroed.
                    at[bit / 8] |= std::uint8_t(pixel[0] << (8 - c.bits - bit % 8));
                } else {
                    std::copy(pixel.begin(), pixel.end(), at + x * pixel.size());
                }
            }
        }
        // The palette has two entries, and the header has to say so, since a count of 0 means a
        // full table for the bit depth.
        auto header = Header(kWidth, c.topDown ? -kHeight : kHeight, c.bits, c.compression,
                             c.bits <= 8 ? 2 : 0);
        gdi::HBITMAP dib = MakeDib(header, c.after, pixels);
        ASSERT_NE(dib, 0);
        std::uint32_t quality = 100;
        EncoderParameters parameters = Quality(&quality);
        const std::string path = folder_.File("format.jpg");
        ASSERT_EQ(Save(dib, path, &parameters), Ok);
        Decoded decoded = Decode(path);
        // Both sizes are asserted before At is used, which relies on them.
        ASSERT_EQ(decoded.width, kWidth);
        ASSERT_EQ(decoded.height, kHeight);
        // Rows 2 and 15 lie well away from the colour change at row 9, where JPEG blurs. The
        // tolerance also covers the five-bit formats: 200 is stored as 25, which expands to about
        // 206.
        EXPECT_TRUE(Near(decoded.At(16, 2), top, 12)) << std::hex << decoded.At(16, 2);
        EXPECT_TRUE(Near(decoded.At(16, kHeight - 3), bottom, 12))
            << std::hex << decoded.At(16, kHeight - 3);
        gdi::DeleteObject(dib);
    }
}

// Proves the default by comparing whole files: the same pixels go through the library without
// parameters and through cjpeg, and the results must be equal byte for byte.
TEST_F(GdiPlusStarted, WithoutParametersTheQualityIs75) {
    // 17 pixels of four bytes make 68-byte rows, which need no padding.
    std::vector<std::uint8_t> pixels(17 * 9 * 4);
    // Gives uneven values, so that another quality would be likely to change the file; byte 7, for
    // example, is 259 % 251 = 8.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 37 % 251);
    // The negative height puts the top row first, the order a PPM uses as well.
    gdi::HBITMAP dib = MakeDib(Header(17, -9, 32), {}, pixels);
    ASSERT_EQ(Save(dib, folder_.File("default.jpg"), nullptr), Ok);
    // The same pixels through cjpeg, whose default quality is 75.
    std::ofstream ppm(folder_.File("same.ppm"), std::ios::binary);
    ppm << "P6\n17 9\n255\n";
    // Turns B, G, R, X into R, G, B and drops the fourth byte. The stream writes uint8_t values as
    // raw bytes, not as digits.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        ppm << pixels[i + 2] << pixels[i + 1] << pixels[i];
    // Flushes the file before cjpeg opens it.
    ppm.close();
    ASSERT_EQ(std::system(("cjpeg -outfile '" + folder_.File("reference.jpg") + "' '" +
                           folder_.File("same.ppm") + "'")
                              .c_str()),
              0);
    // Equality covers the header and chroma sampling too, not just the quantisation tables.
    EXPECT_EQ(fakes::FileContent(folder_.File("default.jpg")),
              fakes::FileContent(folder_.File("reference.jpg")));
    gdi::DeleteObject(dib);
}

// Property items: the four text tags are kept (the last value of a tag wins) and written as
// EXIF, which exiftool reads back; anything else is refused without touching the image.
TEST_F(GdiPlusStarted, TextPropertyItemsAreWrittenAsExif) {
    std::vector<std::uint8_t> pixels(16 * 8 * 4, 0x80);
    gdi::HBITMAP dib = MakeDib(Header(16, -8, 32), {}, pixels);
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(dib, 0, &bitmap), Ok);
    // The item's length counts the terminating zero. The item borrows the text, which is gone by
    // the time the image is saved, so the setter has to keep its own copy.
    auto set = [&](PROPID id, std::uint16_t type, const std::string& text) {
        PropertyItem item{id, static_cast<std::uint32_t>(text.size() + 1), type,
                          const_cast<char*>(text.c_str())};
        return GdipSetPropertyItem(bitmap, &item);
    };
    EXPECT_EQ(set(PropertyTagEquipModel, PropertyTagTypeASCII, "First name"), Ok);
    // Replaces the name set just before; only this one may appear in the file.
    EXPECT_EQ(set(PropertyTagEquipModel, PropertyTagTypeASCII, "Cam #2"), Ok);
    EXPECT_EQ(set(PropertyTagSoftwareUsed, PropertyTagTypeASCII, "Tool 1.0"), Ok);
    EXPECT_EQ(set(PropertyTagExifDTOrig, PropertyTagTypeASCII, "2026:12:16 17:53:20"), Ok);
    EXPECT_EQ(set(0x010F, PropertyTagTypeASCII, "Make"), NotImplemented) << "another tag";
    EXPECT_EQ(set(PropertyTagDateTime, 7, "undefined"), NotImplemented) << "another type";
    EXPECT_EQ(GdipSetPropertyItem(bitmap, nullptr), InvalidParameter);

    const std::string path = folder_.File("tagged.jpg");
    std::u16string name(path.begin(), path.end());
    ASSERT_EQ(GdipSaveImageToFile(bitmap, name.c_str(), &JpegEncoderClsid, nullptr), Ok);
    // With -s3 exiftool prints bare values, one to a line, and tr joins them so that a single
    // fgets reads all. The refused Make has no value and thus adds nothing to the output.
    std::FILE* pipe = popen(
        ("exiftool -s3 -Model -Software -DateTimeOriginal -Make '" + path + "' | tr '\\n' '/'")
            .c_str(),
        "r");
    ASSERT_NE(pipe, nullptr);
    char read[256] = "";
    std::fgets(read, sizeof read, pipe);
    pclose(pipe);
    EXPECT_STREQ(read, "Cam #2/Tool 1.0/2026:12:16 17:53:20/");
    // The tags must not damage the picture, so it still has to decode at its own width.
    EXPECT_EQ(Decode(path).width, 16);

    // A block no JPEG marker can hold is refused, and nothing is written.
    EXPECT_EQ(set(PropertyTagEquipModel, PropertyTagTypeASCII, std::string(70000, 'x')), Ok);
    const std::string big = folder_.File("big.jpg");
    std::u16string bigName(big.begin(), big.end());
    ::testing::internal::CaptureStderr();
    // Setting the long text succeeded; it is the save that fails. A JPEG marker segment stores its
    // length in 16 bits, so it ends at 65535 bytes, well short of 70000.
    EXPECT_EQ(GdipSaveImageToFile(bitmap, bigName.c_str(), &JpegEncoderClsid, nullptr),
              InvalidParameter);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(big));
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    gdi::DeleteObject(dib);
}

// Checks that a failed save returns the right status and also writes one line to stderr with the
// prefix, the path and the cause. The causes come from the file system and from libjpeg.
TEST_F(GdiPlusStarted, AFailedSaveLogsItsCause) {
    namespace fs = std::filesystem;
    // The file has to exist before its write permission is taken away.
    const std::string readOnly = folder_.File("read-only.jpg");
    std::ofstream(readOnly) << "old";
    fs::permissions(readOnly, fs::perms::owner_read);
    const struct {
        const char* name;
        gdi::BITMAPINFOHEADER header;
        std::string path;
        Status expected;
        const char* cause;
    } cases[] = {
        {"a folder that does not exist", Header(8, 8, 32), folder_.File("missing/shot.jpg"),
         FileNotFound, "No such file or directory"},
        {"a read-only file", Header(8, 8, 32), readOnly, AccessDenied, "Permission denied"},
        // libjpeg's own refusal, in its own words.
        {"wider than JPEG allows", Header(65501, 1, 32), folder_.File("wide.jpg"), Win32Error,
         "Maximum supported image dimension is 65500 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gdi::HBITMAP dib = MakeDib(c.header, {}, {});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Save(dib, c.path, nullptr), c.expected);
        // Ends the capture before the checks, so that their own messages reach the real stderr.
        const std::string logged = ::testing::internal::GetCapturedStderr();
        // rfind with position 0 can only match at the very start, so this tests for a prefix.
        EXPECT_EQ(logged.rfind("stillframe: GDI+: ", 0), 0u) << logged;
        EXPECT_NE(logged.find(c.path), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.cause), std::string::npos) << logged;
        // A single newline means the cause was not spread over several lines.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        gdi::DeleteObject(dib);
    }
}

// Saves over an existing file, a link, a read-only file and a folder in turn. The last check lists
// the whole folder, so later additions to this test must be added to that set.
TEST_F(GdiPlusStarted, ASaveReplacesWhatIsThereOnlyByWayOfACompleteFile) {
    gdi::HBITMAP dib = MakeDib(Header(8, 8, 32), {}, {});
    namespace fs = std::filesystem;

    // An existing file keeps its permissions.
    const std::string kept = folder_.File("kept.jpg");
    std::ofstream(kept) << "old";
    // Group read without group write is a distinctive mode; a file newly made in its place would
    // have to be given it on purpose.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(Save(dib, kept, nullptr), Ok);
    // FF D8 is the marker that opens a JPEG, so the old text has been replaced.
    EXPECT_EQ(fakes::FileContent(kept).substr(0, 2), "\xFF\xD8");
    // The mask leaves only the owner, group and other bits to compare.
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A symbolic link is written through and stays a link.
    const std::string target = folder_.File("target.jpg"), link = folder_.File("link.jpg");
    std::ofstream(target) << "old";
    fs::create_symlink(target, link);
    // The link's own path is passed, yet the new content has to turn up in target.jpg.
    ASSERT_EQ(Save(dib, link, nullptr), Ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fakes::FileContent(target).substr(0, 2), "\xFF\xD8");

    // A file the user made read-only is refused and left as it is.
    const std::string readOnly = folder_.File("read-only.jpg");
    std::ofstream(readOnly) << "old";
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(Save(dib, readOnly, nullptr), AccessDenied);
    // The status alone would not show a file that was truncated before the refusal.
    EXPECT_EQ(fakes::FileContent(readOnly), "old");

    // A folder in the file's place is refused and left as it is.
    fs::create_directory(folder_.File("folder.jpg"));
    // Any failure will do here; the test does not fix which status a folder gives.
    EXPECT_NE(Save(dib, folder_.File("folder.jpg"), nullptr), Ok);
    EXPECT_TRUE(fs::is_directory(folder_.File("folder.jpg")));
    // A path that ends in a slash names no file, and the folder it would need is absent.
    EXPECT_NE(Save(dib, folder_.File("trailing/"), nullptr), Ok);

    // Nothing else was left behind.
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"kept.jpg", "target.jpg", "link.jpg",
                                                      "read-only.jpg", "folder.jpg"}));
    gdi::DeleteObject(dib);
}

}  // namespace
