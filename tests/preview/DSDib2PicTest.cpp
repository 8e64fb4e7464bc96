// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/TestDib.h"
#include "tests/preview/DSDib2PicProbe.h"
#include "tests/seams/PlatformFaults.h"

namespace {

using gdi::BITMAPINFOHEADER;

// Read from memory low byte first, the value spells Y, U, Y, 2. In a header it means the pixels
// are not plain RGB, so the cases that use it state their byte count in biSizeImage instead of
// having it follow from width and bit count.
constexpr std::uint32_t kYuy2 = 0x32595559;  // the FOURCC 'YUY2'

// A frame's header, with the image size a camera may state.
BITMAPINFOHEADER Header(std::int32_t width, std::int32_t height, std::int16_t bits,
                        std::uint32_t compression = gdi::BI_RGB, std::uint32_t sizeImage = 0,
                        std::uint32_t colorsUsed = 0) {
    // testdib::Header has no parameter for the image size and leaves it zero, so the field is
    // filled in afterwards.
    BITMAPINFOHEADER header = testdib::Header(width, height, bits, compression, colorsUsed);
    header.biSizeImage = sizeImage;
    return header;
}

// A frame buffer of `elements` 32-bit elements: every byte a distinct-looking pattern, then the
// header over the first 40 bytes.
std::vector<std::int32_t> FrameBuffer(const BITMAPINFOHEADER& header, std::size_t elements) {
    // The pattern adds i / 251 so that it does not simply repeat every 256 bytes: byte 0 is 0
    // while byte 256 is 1792 + 1, which is 1 after truncation. A copy taken from a wrong offset
    // therefore shows up in a byte comparison.
    std::vector<std::int32_t> buffer(elements);
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
    for (std::size_t i = 0; i < elements * 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    // A buffer too small for a header keeps only the pattern. With 9 elements there are 36 bytes,
    // and copying 40 would write past the end of the vector.
    if (elements * 4 >= sizeof header) std::memcpy(bytes, &header, sizeof header);
    return buffer;
}

// One element per pixel plus 40 more, which is 160 bytes: 40 for the header and 120 to spare at 32
// bits per pixel. Pass the height as a positive number even for a top-down frame, since a negative
// one would turn into a huge unsigned size.
std::size_t FrameElements(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * height + 40;
}

// Both handles have to be zero after every conversion, whether it gave a picture or not. Call it
// straight after the conversion, as the state is shared by the whole module.
void ExpectModuleStateCleared() {
    EXPECT_EQ(DSDib2Pic::ModuleStateProbe::MemoryDC(), 0);
    EXPECT_EQ(DSDib2Pic::ModuleStateProbe::PreviousBitmap(), 0);
}

// One valid frame and what its DIB section must look like. The stride is the row length in bytes
// padded to a multiple of 4, or 0 for a FOURCC frame, and copied is the full size of the pixel
// data in bytes.
struct DibCase {
    const char* name;
    BITMAPINFOHEADER header;
    std::size_t elements;
    std::size_t pixelsAt;  // byte offset of the pixels in the buffer
    std::int32_t stride;
    std::size_t copied;
};

class PackedDib : public ::testing::TestWithParam<DibCase> {};

TEST_P(PackedDib, CopiesThePixelsIntoAPictureThatOwnsThem) {
    const DibCase& c = GetParam();
    const std::size_t liveBefore = gdi::LiveObjectCount();
    std::vector<std::int32_t> buffer = FrameBuffer(c.header, c.elements);
    // Kept to prove that the conversion only reads the caller's buffer.
    const std::vector<std::int32_t> original = buffer;

    auto picture = DSDib2Pic::PackedDibToPicture(buffer);
    ASSERT_NE(picture, nullptr);
    ExpectModuleStateCleared();
    EXPECT_EQ(buffer, original);
    EXPECT_EQ(picture->hPal(), 0);

    gdi::DibSectionInfo info;
    ASSERT_TRUE(gdi::DescribeDibSection(picture->Handle(), info));
    EXPECT_EQ(info.header.biWidth, c.header.biWidth);
    EXPECT_EQ(info.header.biHeight, c.header.biHeight);
    EXPECT_EQ(info.stride, c.stride);
    // This has to stop the test on a mismatch, because the memcmp below reads that many bytes from
    // the section.
    ASSERT_EQ(info.size, c.copied);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    EXPECT_EQ(std::memcmp(info.bits, bytes + c.pixelsAt, c.copied), 0);
    // The colour table is read as RGB values.
    ASSERT_EQ(info.colorCount, static_cast<int>(c.header.biClrUsed));
    if (info.colorCount > 0) {
        // The table follows the 40-byte header directly, four bytes an entry. With 256 entries it
        // takes 1024 bytes, which is why that case has its pixels at 1064.
        EXPECT_EQ(std::memcmp(info.colors, bytes + 40, info.colorCount * 4), 0);
    }

    // Only the DIB section is left, and the picture's release deletes it.
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore + 1);
    picture.reset();
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

// The snapshot's frame buffer is a pixel section: the picture is made on its pixels in place.
TEST_P(PackedDib, MadeOnAPixelSectionTheBufferIsThePicturesMemory) {
    const DibCase& c = GetParam();
    // Counted before the section is created, so the final check covers the section as well as the
    // picture's own objects.
    const std::size_t liveBefore = gdi::LiveObjectCount();
    const std::vector<std::int32_t> original = FrameBuffer(c.header, c.elements);
    gdi::OwnedSection section(gdi::CreatePixelSection(c.elements * 4));
    auto* memory = static_cast<std::int32_t*>(gdi::SectionMemory(section.get()));
    std::copy(original.begin(), original.end(), memory);

    auto picture = DSDib2Pic::PackedDibToPicture({memory, c.elements}, section.get());
    ASSERT_NE(picture, nullptr);
    ExpectModuleStateCleared();
    // The test gives up its own handle before it looks at the picture, so the pixels stay
    // reachable only if the picture keeps the section's memory alive by itself.
    section.reset();
    gdi::DibSectionInfo info;
    ASSERT_TRUE(gdi::DescribeDibSection(picture->Handle(), info));
    // Equal addresses prove that nothing was copied: the picture's bits lie in the section, just
    // past the header and any colour table.
    EXPECT_EQ(info.bits, reinterpret_cast<const std::uint8_t*>(memory) + c.pixelsAt);
    ASSERT_EQ(info.size, c.copied);
    EXPECT_EQ(
        std::memcmp(info.bits, reinterpret_cast<const std::uint8_t*>(original.data()) + c.pixelsAt,
                    c.copied),
        0);
    picture.reset();
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

// Rows are padded to 4 bytes: 641 pixels of 3 bytes are 1923, so the stride is 1924, while 640
// pixels give 1920 with no padding. The top-down case keeps its negative height in the header but
// has the same stride and size as the bottom-up one.
INSTANTIATE_TEST_SUITE_P(
    Frames, PackedDib,
    ::testing::Values(DibCase{"Rgb24_640x480", Header(640, 480, 24), 307240, 40, 1920, 921600},
                      DibCase{"Rgb24_Width641PadsRows", Header(641, 480, 24),
                              FrameElements(641, 480), 40, 1924, 1924 * 480},
                      DibCase{"Rgb24_TopDown", Header(640, -480, 24), FrameElements(640, 480), 40,
                              1920, 921600},
                      DibCase{"Rgb32_AsTheRendererGivesIt", Header(640, 480, 32),
                              FrameElements(640, 480), 40, 2560, 1228800},
                      DibCase{"Palette8_256Colours", Header(640, 480, 8, gdi::BI_RGB, 0, 256),
                              FrameElements(640, 480), 1064, 640, 307200},
                      DibCase{"Fourcc_CopiesBiSizeImage", Header(640, 480, 16, kYuy2, 614400),
                              FrameElements(640, 480), 40, 0, 614400}),
    [](const auto& info) { return std::string(info.param.name); });

// A lie changes a header that is otherwise valid. The default buffer of 64 * 48 + 40 = 3112
// elements holds 12448 bytes, and the honest frame needs 12328 of them, so the refusal comes from
// the lie or from a shorter buffer.
struct HostileCase {
    const char* name;
    std::function<void(BITMAPINFOHEADER&)> lie;
    std::size_t elements = FrameElements(64, 48);
};

class HostileHeader : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileHeader, GivesNoPictureAndLeavesNothingBehind) {
    const HostileCase& c = GetParam();
    BITMAPINFOHEADER header = Header(64, 48, 32);
    // The header must be altered before FrameBuffer copies it into the buffer.
    c.lie(header);
    std::vector<std::int32_t> buffer = FrameBuffer(header, c.elements);
    const std::size_t liveBefore = gdi::LiveObjectCount();

    // Declared outside the macro so that the result can still be checked after the statement that
    // must not throw.
    std::shared_ptr<ole::IPictureDisp> picture;
    EXPECT_NO_THROW(picture = DSDib2Pic::PackedDibToPicture(buffer));
    EXPECT_EQ(picture, nullptr);
    ExpectModuleStateCleared();
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

// The sizes are close to the limits. A 49th row needs 40 + 49 * 256 = 12584 bytes and 100 colours
// need 40 + 400 + 12288 = 12728, both more than 12448. A 65536 by 65536 frame at 8 bits is 2^32
// bytes, which wraps to 0 in 32 bits. Eleven elements are 44 bytes, enough for the header and one
// padded row but not for 1024 bytes of colours.
INSTANTIATE_TEST_SUITE_P(
    Lies, HostileHeader,
    ::testing::Values(
        HostileCase{"SizeBelow40", [](auto& h) { h.biSize = 12; }},
        HostileCase{"SizeNegative", [](auto& h) { h.biSize = 0x80000000u; }},
        HostileCase{"WidthZero", [](auto& h) { h.biWidth = 0; }},
        HostileCase{"WidthNegative", [](auto& h) { h.biWidth = -64; }},
        HostileCase{"HeightZero", [](auto& h) { h.biHeight = 0; }},
        HostileCase{"HeightMostNegative", [](auto& h) { h.biHeight = INT32_MIN; }},
        HostileCase{"BitCountZero", [](auto& h) { h.biBitCount = 0; }},
        HostileCase{"BitCount2", [](auto& h) { h.biBitCount = 2; }},
        HostileCase{"BitCount64", [](auto& h) { h.biBitCount = 64; }},
        HostileCase{"BitCountNegative", [](auto& h) { h.biBitCount = -32; }},
        HostileCase{"OneRowPastTheEnd", [](auto& h) { h.biHeight = 49; }},
        HostileCase{"ColourTablePushesPixelsPastTheEnd", [](auto& h) { h.biClrUsed = 100; }},
        HostileCase{"ColourCountOverflowsTheIndex", [](auto& h) { h.biClrUsed = 0x7FFFFFFF; }},
        HostileCase{"ColourCountNegative", [](auto& h) { h.biClrUsed = 0xFFFFFFFF; }},
        HostileCase{"RowBitsOverflow", [](auto& h) { h.biWidth = 0x7FFFFFFF; }},
        HostileCase{"ImageSizeOverflows",
                    [](auto& h) { h.biWidth = 0x10000, h.biHeight = 0x10000, h.biBitCount = 8; }},
        HostileCase{"FourccSizePastTheEnd",
                    [](auto& h) { h.biCompression = kYuy2, h.biSizeImage = 0x7FFFFFFF; }},
        HostileCase{"FourccSizeNegative",
                    [](auto& h) { h.biCompression = kYuy2, h.biSizeImage = 0x80000000u; }},
        // 1x1 at 8 bits fits, but the implied 256-entry colour table runs past the end.
        HostileCase{"ImpliedColourTablePastTheEnd",
                    [](auto& h) { h.biWidth = 1, h.biHeight = 1, h.biBitCount = 8; }, 11},
        HostileCase{"BufferShorterThanAHeader", [](auto&) {}, 9},
        HostileCase{"EmptyBuffer", [](auto&) {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrange makes one step of the next conversion fail.
struct FailingStep {
    const char* name;
    std::function<void()> arrange;
};

class ConversionStepFails : public ::testing::TestWithParam<FailingStep> {};

// Whatever the conversion made before the failing step is deleted again, including a DIB
// section that no picture took ownership of.
TEST_P(ConversionStepFails, GivesNoPictureAndDeletesWhatItMade) {
    // A valid frame, so only the arranged failure can keep the picture from being made.
    std::vector<std::int32_t> buffer = FrameBuffer(Header(64, 48, 32), FrameElements(64, 48));
    const std::size_t liveBefore = gdi::LiveObjectCount();
    // Arranged last before the conversion, so that no other call uses up the failure.
    GetParam().arrange();
    EXPECT_EQ(DSDib2Pic::PackedDibToPicture(buffer), nullptr);
    ExpectModuleStateCleared();
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
    // The next conversion works again.
    EXPECT_NE(DSDib2Pic::PackedDibToPicture(buffer), nullptr);
}

// The steps stand in for failures at different depths: the later the step, the more objects
// already exist and have to be deleted again.
INSTANTIATE_TEST_SUITE_P(
    Steps, ConversionStepFails,
    ::testing::Values(
        FailingStep{"MemoryDC", [] { gdi::FailNextCall(gdi::Operation::CreateCompatibleDC); }},
        FailingStep{"DibSection", [] { gdi::FailNextCall(gdi::Operation::CreateDIBSection); }},
        FailingStep{"Selection", [] { gdi::FailNextCall(gdi::Operation::SelectObject); }},
        FailingStep{"Picture", [] { ole::FailNextPictureCreation(ole::E_OUTOFMEMORY); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
