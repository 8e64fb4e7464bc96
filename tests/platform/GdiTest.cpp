// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/Gdi.h"
#include "tests/platform/TestDib.h"

namespace {

using testdib::BitmapInfo;
using testdib::Header;
using testdib::MakeDib;

// Drives the GDI layer by handle: device contexts, DIB sections and the pixel sections that can
// back them. Bitmaps are made through MakeDib or CreateDIBSection, inspected through
// DescribeDibSection, and kept readable past deletion through ShareDibSection. A refused call is
// expected to return 0, false or null and leave existing objects usable. The handle table is
// shared by the whole process, so several tests compare LiveObjectCount with a value taken at the
// start or just before a deletion to show that nothing is left behind or removed too early.
TEST(Gdi, StaleAndUnknownHandlesFailWithoutHarm) {
    const std::size_t liveBefore = gdi::LiveObjectCount();
    gdi::HDC dc = gdi::CreateCompatibleDC(0);
    gdi::HBITMAP dib = MakeDib(Header(4, 4, 32), {}, {});
    ASSERT_NE(dc, 0);
    ASSERT_NE(dib, 0);

    EXPECT_EQ(gdi::CreateCompatibleDC(12345), 0);
    EXPECT_EQ(gdi::SelectObject(12345, dib), 0);
    EXPECT_EQ(gdi::SelectObject(dc, 12345), 0);
    EXPECT_EQ(gdi::SelectObject(dc, dc), 0) << "a DC is not a bitmap";
    EXPECT_EQ(gdi::DeleteObject(dc), 0) << "a DC goes with DeleteDC";
    EXPECT_EQ(gdi::DeleteDC(dib), 0);
    EXPECT_EQ(gdi::DeleteDC(0), 0);
    EXPECT_EQ(gdi::DeleteObject(-1), 0);
    std::vector<std::uint8_t> info = BitmapInfo(Header(4, 4, 32));
    // The header is a valid one, so the refusal can only come from passing a bitmap where a DC
    // belongs.
    EXPECT_EQ(gdi::CreateDIBSection(dib, info.data(), gdi::DIB_RGB_COLORS, nullptr, nullptr, 0), 0);

    EXPECT_EQ(gdi::DeleteDC(dc), 1);
    EXPECT_EQ(gdi::DeleteDC(dc), 0) << "deleted twice";
    EXPECT_EQ(gdi::SelectObject(dc, dib), 0) << "selected into a deleted DC";
    EXPECT_EQ(gdi::DeleteObject(dib), 1);
    EXPECT_EQ(gdi::DeleteObject(dib), 0) << "deleted twice";
    gdi::DibSectionInfo described;
    EXPECT_FALSE(gdi::DescribeDibSection(dib, described));
    EXPECT_EQ(gdi::ShareDibSection(dib), nullptr);
    // Both objects made above are gone and none of the refused calls added or removed one.
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

// SelectObject returns the handle it replaces, so the return values here also show what each DC
// held before the call.
TEST(Gdi, ABitmapIsSelectedIntoOneDcAtATimeAndCannotBeDeletedThere) {
    gdi::HDC first = gdi::CreateCompatibleDC(0);
    gdi::HDC second = gdi::CreateCompatibleDC(first);
    gdi::HBITMAP dib = MakeDib(Header(4, 4, 24), {}, {});

    gdi::HGDIOBJ stock = gdi::SelectObject(first, dib);
    EXPECT_NE(stock, 0) << "a new DC has the stock bitmap selected";
    // The bitmap is still in the first DC. The refusal leaves the second DC as it was, which the
    // later successful selection confirms by returning the stock bitmap.
    EXPECT_EQ(gdi::SelectObject(second, dib), 0);
    EXPECT_EQ(gdi::DeleteObject(dib), 0);
    // Putting the stock bitmap back is what frees the DIB for another DC or for deletion.
    EXPECT_EQ(gdi::SelectObject(first, stock), dib);
    EXPECT_EQ(gdi::SelectObject(second, dib), stock);
    // Deleting the DC releases what it had selected.
    EXPECT_EQ(gdi::DeleteDC(second), 1);
    EXPECT_EQ(gdi::DeleteObject(dib), 1);
    EXPECT_EQ(gdi::DeleteObject(stock), 1) << "deleting a stock object is harmless";
    // The stock bitmap survives the successful DeleteObject: it can still be selected, and the DC
    // still had it, so it replaces itself.
    EXPECT_EQ(gdi::SelectObject(first, stock), stock);
    gdi::DeleteDC(first);
}

// Rows are padded to 4 bytes and the size is stride times the absolute height. A 24-bit row of 3
// pixels takes 9 bytes, padded to 12, so two rows take 24; height -3 at stride 8 also gives 24.
TEST(Gdi, DibSectionLayoutAndWhatCreationReads) {
    struct Case {
        const char* name;
        gdi::BITMAPINFOHEADER header;
        std::vector<std::uint32_t> after;
        // Header plus the masks or colour table that creation reads: 40 + 256 * 4 = 1064 for a
        // full table, 40 + 3 * 4 = 52 for three masks or colours. Nine colours at 1 bit count as
        // two, giving 48.
        std::size_t infoBytes;
        std::int32_t stride;
        std::size_t size;
        int colors;
    };
    // The three masks fall inside the 108 header bytes, so they add nothing to the expected info
    // size.
    auto v4 = Header(3, 2, 32, gdi::BI_BITFIELDS);
    v4.biSize = 108;
    auto fourcc = Header(4, 2, 16, 0x32595559);
    // No row length can be worked out for an opaque format, so the stride is 0 and biSizeImage
    // alone decides how much memory is allocated.
    fourcc.biSizeImage = 100;
    const std::vector<std::uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
    const Case cases[] = {
        {"24 bits, odd width", Header(3, 2, 24), {}, 40, 12, 24, 0},
        {"8 bits, full table implied", Header(5, -3, 8), std::vector<std::uint32_t>(256), 1064, 8,
         24, 256},
        {"4 bits, 3 colours", Header(9, 1, 4, gdi::BI_RGB, 3), {1, 2, 3}, 52, 8, 8, 3},
        {"1 bit, more colours than it can use",
         Header(33, 1, 1, gdi::BI_RGB, 9),
         {1, 2},
         48,
         8,
         8,
         2},
        {"16 bits with masks after the header", Header(3, 2, 16, gdi::BI_BITFIELDS), masks565, 52,
         8, 16, 0},
        {"32 bits, masks inside a version 4 header", v4, {0xFF0000, 0xFF00, 0xFF}, 108, 12, 24, 0},
        {"opaque FOURCC", fourcc, {}, 40, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gdi::BitmapInfoBytes(c.header, gdi::DIB_RGB_COLORS), c.infoBytes);
        std::vector<std::uint8_t> info = BitmapInfo(c.header, c.after);
        // Creation may read up to infoBytes, so a shorter buffer is padded to keep that read
        // inside the vector.
        info.resize(std::max(info.size(), c.infoBytes));
        void* bits = nullptr;
        gdi::HBITMAP dib =
            gdi::CreateDIBSection(0, info.data(), gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, 0);
        gdi::DibSectionInfo described;
        ASSERT_TRUE(gdi::DescribeDibSection(dib, described));
        EXPECT_EQ(described.bits, bits);
        EXPECT_EQ(described.stride, c.stride);
        EXPECT_EQ(described.size, c.size);
        EXPECT_EQ(described.header.biSizeImage, c.size);
        EXPECT_EQ(described.colorCount, c.colors);
        // The explicit length matters: as a C string, the zeroed memory would end at its first
        // byte.
        EXPECT_EQ(std::string(static_cast<const char*>(bits), c.size), std::string(c.size, '\0'))
            << "new pixel memory is zeroed";
        gdi::DeleteObject(dib);
    }
}

// Refusal must come with a null bits pointer and no new object, whichever rule the header breaks.
TEST(Gdi, RefusesHeadersItCannotHold) {
    struct Case {
        const char* name;
        gdi::BITMAPINFOHEADER header;
        std::vector<std::uint32_t> after;
        std::uint32_t usage = gdi::DIB_RGB_COLORS;
    };
    // Only biSize differs from a valid 4 x 4 header, so it alone causes the refusal.
    auto withSize = [](std::uint32_t size) {
        auto h = Header(4, 4, 32);
        h.biSize = size;
        return h;
    };
    // Mask 0xF0F000 sets bits 12-15 and 20-23 with a gap between, and 0x1F0000 starts at bit 16,
    // above a 16-bit pixel. The last case needs 65536 * 32768 = 2147483648 bytes, one more than a
    // signed 32-bit integer can hold.
    const Case cases[] = {
        {"header too small", withSize(12), {}},
        {"header size unknown", withSize(200), {}},
        {"width 0", Header(0, 4, 32), {}},
        {"height 0", Header(4, 0, 32), {}},
        {"2 bits", Header(4, 4, 2), {}},
        {"24-bit masks", Header(4, 4, 24, gdi::BI_BITFIELDS), {0xFF0000, 0xFF00, 0xFF}},
        {"a zero mask", Header(4, 4, 32, gdi::BI_BITFIELDS), {0xFF0000, 0, 0xFF}},
        {"a mask with a gap", Header(4, 4, 32, gdi::BI_BITFIELDS), {0xF0F000, 0xFF00, 0xFF}},
        {"a 16-bit mask over 16 bits",
         Header(4, 4, 16, gdi::BI_BITFIELDS),
         {0x1F0000, 0x7E0, 0x1F}},
        {"opaque format without a size", Header(4, 4, 16, 0x32595559), {}},
        {"palette-index colours", Header(4, 4, 8), std::vector<std::uint32_t>(256),
         gdi::DIB_PAL_COLORS},
        {"more than 2 GiB", Header(0x10000, 0x8000, 8), {}},
    };
    const std::size_t liveBefore = gdi::LiveObjectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> info = BitmapInfo(c.header, c.after);
        // Room for a 40-byte header and 256 colours, so reading the largest table a header here
        // implies stays inside the buffer.
        info.resize(std::max<std::size_t>(info.size(), 1024 + 40));
        // Starts non-null so that the null check below proves the failed call cleared it.
        void* bits = &info;
        EXPECT_EQ(gdi::CreateDIBSection(0, info.data(), c.usage, &bits, nullptr, 0), 0);
        EXPECT_EQ(bits, nullptr);
    }
    // A non-null pointer that did not come from CreatePixelSection.
    int mapping = 0;
    std::vector<std::uint8_t> info = BitmapInfo(Header(4, 4, 32));
    EXPECT_EQ(gdi::CreateDIBSection(0, info.data(), gdi::DIB_RGB_COLORS, nullptr, &mapping, 0), 0)
        << "not a pixel section";
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

// A DIB section made on a pixel section uses the section's bytes in place, and keeps them after
// the section's handle is closed.
TEST(Gdi, ADibSectionOnAPixelSectionSharesItsMemory) {
    const std::size_t liveBefore = gdi::LiveObjectCount();
    // 40 bytes before the pixels, 64 bytes of pixels and 8 spare, 112 in all.
    gdi::HANDLE section = gdi::CreatePixelSection(40 + 4 * 4 * 4 + 8);
    ASSERT_NE(section, nullptr);
    auto* memory = static_cast<std::uint8_t*>(gdi::SectionMemory(section));
    ASSERT_NE(memory, nullptr);
    memory[40] = 0x11;
    std::vector<std::uint8_t> info = BitmapInfo(Header(4, 4, 32));
    // 42 is not a multiple of 4; 52 is aligned, but 52 + 64 = 116 runs past the 112 bytes; 1024
    // starts beyond the end.
    for (std::uint32_t refused : {42u, 52u, 1024u}) {
        void* bits = &info;
        EXPECT_EQ(
            gdi::CreateDIBSection(0, info.data(), gdi::DIB_RGB_COLORS, &bits, section, refused), 0)
            << "offset " << refused << ": unaligned or past the section's end";
        EXPECT_EQ(bits, nullptr);
    }
    void* bits = nullptr;
    gdi::HBITMAP dib =
        gdi::CreateDIBSection(0, info.data(), gdi::DIB_RGB_COLORS, &bits, section, 40);
    ASSERT_NE(dib, 0);
    EXPECT_EQ(bits, memory + 40);
    gdi::DibSectionInfo described;
    ASSERT_TRUE(gdi::DescribeDibSection(dib, described));
    EXPECT_EQ(described.bits[0], 0x11) << "the section's bytes, not a copy";

    // Closing ends the handle's use for lookups and new bitmaps, while the existing bitmap holds
    // the memory on its own.
    EXPECT_EQ(gdi::CloseHandle(section), 1);
    EXPECT_EQ(gdi::CloseHandle(section), 0) << "closed twice";
    EXPECT_EQ(gdi::SectionMemory(section), nullptr);
    EXPECT_EQ(gdi::CreateDIBSection(0, info.data(), gdi::DIB_RGB_COLORS, nullptr, section, 40), 0);
    ASSERT_TRUE(gdi::DescribeDibSection(dib, described));
    EXPECT_EQ(described.bits[0], 0x11) << "the bitmap keeps the memory";
    EXPECT_EQ(gdi::DeleteObject(dib), 1);
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

TEST(Gdi, ASharedDibSectionKeepsItsPixelsAfterDeletion) {
    gdi::HBITMAP dib = MakeDib(Header(1, 1, 32), {}, {1, 2, 3, 4});
    auto shared = gdi::ShareDibSection(dib);
    ASSERT_NE(shared, nullptr);
    // Counted while the pixels are shared, so the drop by one shows that deletion removes the
    // object at once even though its memory lives on.
    const std::size_t live = gdi::LiveObjectCount();
    EXPECT_EQ(gdi::DeleteObject(dib), 1);
    EXPECT_EQ(gdi::LiveObjectCount(), live - 1);
    EXPECT_EQ(shared->bits[0], 1);
    EXPECT_EQ(shared->bits[3], 4);
}

// Frame-sized sections reuse the memory of the ones deleted before them (a snapshot every few
// seconds would otherwise fault in fresh pages each time), and each still starts zeroed, while a
// section that is still shared keeps its pixels.
TEST(Gdi, ANewSectionStartsZeroedWhenItReusesTheMemoryOfAnOldOne) {
    const std::int32_t width = 640, height = 480;
    const std::size_t bytes = std::size_t(width) * height * 4;
    // A non-zero fill, so leftovers in reused memory would show up in the zero count.
    std::vector<std::uint8_t> pattern(bytes, 0xAB);
    gdi::HBITMAP first = MakeDib(Header(width, height, 32), {}, pattern);
    // The same size as the other sections, so its memory would suit them if it were wrongly taken
    // for free.
    gdi::HBITMAP kept = MakeDib(Header(width, height, 32), {}, pattern);
    auto shared = gdi::ShareDibSection(kept);
    ASSERT_TRUE(first && kept && shared);
    ASSERT_EQ(gdi::DeleteObject(first), 1);
    ASSERT_EQ(gdi::DeleteObject(kept), 1);
    // Later rounds follow a deleted section filled with 0xCD, so zeroing is tested on dirty memory
    // more than once.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        gdi::HBITMAP next = MakeDib(Header(width, height, 32), {}, {});
        auto info = gdi::ShareDibSection(next);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::count(info->bits, info->bits + bytes, 0), std::ptrdiff_t(bytes));
        EXPECT_NE(info->bits, shared->bits) << "memory still shared is not handed out again";
        // Dropped before the deletion, because a reference still held would keep this memory from
        // being reused in the next round.
        info.reset();
        // The temporary reference lasts until the end of this statement, long enough for the
        // write; the bitmap itself keeps the bytes afterwards.
        std::memset(const_cast<std::uint8_t*>(gdi::ShareDibSection(next)->bits), 0xCD, bytes);
        ASSERT_EQ(gdi::DeleteObject(next), 1);
    }
    EXPECT_EQ(shared->bits[0], 0xAB);
    EXPECT_EQ(shared->bits[bytes - 1], 0xAB);
}

}  // namespace
