// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The renderer's pictures: their memory, and the QImage that shows one without a copy.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/qt/BgrxImage.h"
#include "platform/toolkit/BgrxPicture.h"

namespace {

using toolkit::BgrxPicture;

// Checks the picture memory first, then the QImage laid over it. The first test pins the row size,
// four bytes a pixel without padding, and the refusal of empty, negative or too wide sizes. The
// second follows ownership: the picture is moved into an image, and a weak pointer tells when the
// last image has let it go.
TEST(BgrxPicture, HoldsWholeRowsAndRefusesSizesItCannotHold) {
    auto picture = BgrxPicture::Make(3, 2);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 3);
    EXPECT_EQ(picture->Height(), 2);
    EXPECT_EQ(picture->Stride(), 12);
    // The last width is 536870912, whose four bytes a pixel come to 2147483648, one more than an
    // int holds.
    for (auto [width, height] : {std::pair{0, 1}, {1, 0}, {-1, 1}, {INT_MAX / 4 + 1, 1}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        EXPECT_EQ(BgrxPicture::Make(width, height), nullptr);
    }
}

TEST(BgrxImage, ShowsThePicturesOwnMemoryAndKeepsItUntilItsLastCopyGoes) {
    std::shared_ptr<BgrxPicture> made = BgrxPicture::Make(2, 2);
    ASSERT_NE(made, nullptr);
    // Rows top first: {red, green}, {blue, white}, as B, G, R, X bytes.
    const std::uint8_t pixels[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(made->Bits(), pixels, sizeof pixels);
    const std::uint8_t* memory = made->Bits();
    std::weak_ptr<const BgrxPicture> watched = made;

    // The move leaves no owner in the test itself; a shared pointer kept here would stop the weak
    // one from ever expiring.
    QImage image = qtplatform::ImageOf(std::move(made));
    EXPECT_EQ(image.constBits(), memory) << "no copy";
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));

    QImage copy = image;
    image = QImage();
    EXPECT_FALSE(watched.expired()) << "a copy of the image still shows it";
    copy = QImage();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(qtplatform::ImageOf(nullptr).isNull());
}

}  // namespace
