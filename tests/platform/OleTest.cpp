// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/ole/Ole.h"
#include "tests/platform/TestDib.h"

namespace {

// Checks the OLE layer in two parts: turning GUID text into a GUID, and wrapping a GDI bitmap in a
// reference-counted picture. The picture tests watch the bitmap from the GDI side, using
// DescribeDibSection to see whether its handle is still alive. The ownership flag given at
// creation decides whether the last picture reference takes the bitmap with it, so a borrowed
// bitmap, or one whose picture was refused, remains for the caller to delete.
TEST(Ole, ClsidFromStringParsesRegistryFormOnly) {
    struct Good {
        const char16_t* text;
        ole::GUID guid;
    };
    // Upper and lower case hex digits both parse, and the results are compared with the constants
    // used elsewhere in the program.
    const Good good[] = {
        {u"{557CF401-1A04-11D3-9A73-0000F81EF32E}", gdiplus::JpegEncoderClsid},
        {u"{1d5be4b5-fa4a-452d-9cdd-5db35105e7eb}", gdiplus::EncoderQuality},
        {u"{7BF80981-BF32-101A-8BBB-00AA00300CAB}", ole::IID_IPictureDisp},
        {u"{00020400-0000-0000-C000-000000000046}", ole::IID_IDispatch},
    };
    for (const Good& g : good) {
        ole::GUID parsed{};
        EXPECT_EQ(ole::CLSIDFromString(g.text, parsed), ole::S_OK);
        EXPECT_TRUE(parsed == g.guid);
    }
    // Apart from the empty text, these are near misses: no braces, no closing brace, a G among the
    // hex digits, a misplaced hyphen, one digit too many, and a plus sign for a hyphen.
    for (const char16_t* bad :
         {u"", u"557CF401-1A04-11D3-9A73-0000F81EF32E", u"{557CF401-1A04-11D3-9A73-0000F81EF32E",
          u"{557CF401-1A04-11D3-9A73-0000F81EF32G}", u"{557CF4011-A04-11D3-9A73-0000F81EF32E}",
          u"{557CF401-1A04-11D3-9A73-0000F81EF32EE}", u"{557CF401-1A04-11D3-9A73+0000F81EF32E}"}) {
        ole::GUID parsed{};
        EXPECT_EQ(ole::CLSIDFromString(bad, parsed), ole::CO_E_CLASSSTRING)
            << std::u16string(bad).size();
    }
}

TEST(Ole, AnOwningPictureDeletesItsBitmapWithItsLastReference) {
    const std::size_t liveBefore = gdi::LiveObjectCount();
    gdi::HBITMAP owned = testdib::MakeDib(testdib::Header(2, 2, 32), {}, {});
    gdi::HBITMAP borrowed = testdib::MakeDib(testdib::Header(2, 2, 32), {}, {});
    std::shared_ptr<ole::IPictureDisp> owner, borrower;
    // The flag true hands the bitmap to the picture; the borrower below passes false.
    ASSERT_EQ(ole::OleCreatePictureIndirect({16, ole::PICTYPE_BITMAP, owned, 0}, ole::IID_IDispatch,
                                            true, owner),
              ole::S_OK);
    ASSERT_EQ(ole::OleCreatePictureIndirect({16, ole::PICTYPE_BITMAP, borrowed, 0},
                                            ole::IID_IPictureDisp, false, borrower),
              ole::S_OK);
    EXPECT_EQ(owner->Handle(), owned);
    EXPECT_EQ(owner->hPal(), 0);

    // A second reference to the same picture, so resetting the first must not delete the bitmap
    // yet.
    auto another = owner;
    owner.reset();
    gdi::DibSectionInfo info;
    EXPECT_TRUE(gdi::DescribeDibSection(owned, info)) << "still referenced";
    another.reset();
    EXPECT_FALSE(gdi::DescribeDibSection(owned, info));
    borrower.reset();
    EXPECT_TRUE(gdi::DescribeDibSection(borrowed, info)) << "not owned, so not deleted";
    // The test still owns this bitmap and must delete it for the count to return to its start.
    gdi::DeleteObject(borrowed);
    EXPECT_EQ(gdi::LiveObjectCount(), liveBefore);
}

TEST(Ole, RefusedPicturesLeaveNoObject) {
    gdi::HBITMAP dib = testdib::MakeDib(testdib::Header(2, 2, 32), {}, {});
    // Matches neither interface that the pictures above were created with.
    const ole::GUID unknownInterface = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    struct Case {
        const char* name;
        ole::PICTDESC desc;
        ole::GUID riid;
        ole::HRESULT result;
    };
    // Each row spoils one argument of an otherwise valid call; adding 4000 to the handle gives one
    // that names no bitmap.
    const Case cases[] = {
        {"size", {12, ole::PICTYPE_BITMAP, dib, 0}, ole::IID_IDispatch, ole::E_INVALIDARG},
        {"type", {16, 2, dib, 0}, ole::IID_IDispatch, ole::E_INVALIDARG},
        {"unknown bitmap",
         {16, ole::PICTYPE_BITMAP, dib + 4000, 0},
         ole::IID_IDispatch,
         ole::E_INVALIDARG},
        {"interface", {16, ole::PICTYPE_BITMAP, dib, 0}, unknownInterface, ole::E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<ole::IPictureDisp> picture;
        // Ownership is requested on purpose: a refusal that had already taken the bitmap would
        // delete it, and the check after the loop would fail.
        EXPECT_EQ(ole::OleCreatePictureIndirect(c.desc, c.riid, true, picture), c.result);
        EXPECT_EQ(picture, nullptr);
    }
    gdi::DibSectionInfo info;
    EXPECT_TRUE(gdi::DescribeDibSection(dib, info)) << "a refused picture owns nothing";
    gdi::DeleteObject(dib);
}

}  // namespace
