// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/DibRows.h"
#include "tests/platform/TestDib.h"

namespace {

using testdib::Header;
using testdib::MakeDib;

// Three pixels as B, G, R, 0xFF.
using Row = std::vector<std::uint8_t>;

// Checks how stored bitmap rows become B, G, R, 0xFF bytes. A table gives a header, its masks or
// colours and the raw bytes; MakeDib turns them into a handle, ShareDibSection opens it and
// RowToBgrx converts one row for comparison. This helper builds the expected bytes from 0xRRGGBB
// values, so 0x123456 becomes 56 34 12 FF. A second test covers a format whose rows cannot be
// read.
Row Bgrx(std::initializer_list<std::uint32_t> rgb) {
    Row row;
    for (std::uint32_t c : rgb)
        row.insert(row.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 0xFF});
    return row;
}

TEST(DibRows, EveryReadableFormatBecomesBgrx) {
    struct Case {
        const char* name;
        gdi::BITMAPINFOHEADER header;
        std::vector<std::uint32_t> after;  // masks or colours
        std::vector<std::uint8_t> firstRow;
        Row expected;
    };
    std::vector<std::uint32_t> ramp(16);
    // Entry i repeats its index in the high nibble of the three channels: entry 3 is 0x303030 and
    // entry 15 is 0xF0F0F0.
    for (std::uint32_t i = 0; i < 16; ++i) ramp[i] = i << 20 | i << 12 | i << 4;
    // In the 4-bit case 0x1F holds pixels 1 and 15, high nibble first, and the low nibble of 0x30
    // lies past the third pixel.
    const Case cases[] = {
        {"1 bit, leftmost pixel in the high bit",
         Header(3, 2, 1),
         {0x000000, 0xFFFFFF},
         {0b10100000},
         Bgrx({0xFFFFFF, 0x000000, 0xFFFFFF})},
        {"4 bits", Header(3, 2, 4), ramp, {0x1F, 0x30}, Bgrx({0x101010, 0xF0F0F0, 0x303030})},
        {"8 bits, index past the table reads black",
         Header(3, 2, 8, gdi::BI_RGB, 2),
         {0x123456, 0xABCDEF},
         {1, 0, 5},
         Bgrx({0xABCDEF, 0x123456, 0x000000})},
        {"16 bits 5-5-5",
         Header(3, 2, 16),
         {},
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00},
         Bgrx({0xFF0000, 0x00FF00, 0x0000FF})},
        {"16 bits 5-6-5 masks",
         Header(3, 2, 16, gdi::BI_BITFIELDS),
         {0xF800, 0x07E0, 0x001F},
         {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00},
         Bgrx({0xFF0000, 0x00FF00, 0x0000FF})},
        {"24 bits",
         Header(3, 2, 24),
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         Bgrx({0x030201, 0x060504, 0x090807})},
        {"32 bits, the fourth byte ignored",
         Header(3, 2, 32),
         {},
         {1, 2, 3, 0, 4, 5, 6, 0x80, 7, 8, 9, 0xFF},
         Bgrx({0x030201, 0x060504, 0x090807})},
        {"32 bits, red and blue masks swapped",
         Header(3, 2, 32, gdi::BI_BITFIELDS),
         {0x0000FF, 0x00FF00, 0xFF0000},
         {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0},
         Bgrx({0x010203, 0x040506, 0x070809})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gdi::HBITMAP dib = MakeDib(c.header, c.after, c.firstRow);
        ASSERT_NE(dib, 0);
        auto shared = gdi::ShareDibSection(dib);
        ASSERT_TRUE(gdi::HasReadableRows(*shared));
        // Three pixels of four bytes, prefilled so that a byte left unwritten shows in the
        // comparison.
        Row out(12, 0xEE);
        ASSERT_TRUE(gdi::RowToBgrx(*shared, 0, out.data()));
        EXPECT_EQ(out, c.expected);
        // The bitmap has two rows, so 1 is the last valid index. This call overwrites out and has
        // to follow the comparison.
        EXPECT_TRUE(gdi::RowToBgrx(*shared, 1, out.data()));
        EXPECT_FALSE(gdi::RowToBgrx(*shared, 2, out.data()));
        EXPECT_FALSE(gdi::RowToBgrx(*shared, -1, out.data()));
        gdi::DeleteObject(dib);
    }
}

TEST(DibRows, AnOpaqueFormatHasNoRows) {
    auto header = Header(4, 2, 16, 0x32595559);
    // 4 x 2 pixels at 16 bits take 16 bytes.
    header.biSizeImage = 16;
    gdi::HBITMAP dib = MakeDib(header, {}, {});
    auto shared = gdi::ShareDibSection(dib);
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(gdi::HasReadableRows(*shared));
    Row out(16, 0xEE);
    EXPECT_FALSE(gdi::RowToBgrx(*shared, 0, out.data()));
    // A refused conversion leaves the caller's buffer as it was.
    EXPECT_EQ(out, Row(16, 0xEE));
    gdi::DeleteObject(dib);
}

}  // namespace
