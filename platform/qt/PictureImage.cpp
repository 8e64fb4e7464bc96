// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/PictureImage.h"

#include <libyuv/scale_argb.h>

#include <cstdint>
#include <cstdlib>

#include "platform/gdi/DibRows.h"

namespace qtplatform {

namespace {

// 32-bit B, G, R, X rows without masks of their own: what Format_RGB32 holds in memory.
bool HoldsRgb32Rows(const gdi::DibSectionInfo& dib) {
    return dib.header.biBitCount == 32 && dib.stride == dib.header.biWidth * 4 &&
           dib.redMask == 0x00FF0000 && dib.greenMask == 0x0000FF00 && dib.blueMask == 0x000000FF;
}

QImage ImageFromBitmap(const gdi::DibSectionInfo& dib) {
    const int width = dib.header.biWidth;
    const int height = std::abs(dib.header.biHeight);
    // RowToBgrx writes B, G, R, 0xFF: in memory exactly what Format_RGB32 holds.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y) {
        int row = dib.header.biHeight > 0 ? height - 1 - y : y;  // bottom-up unless negative
        gdi::RowToBgrx(dib, row, image.scanLine(y));
    }
    return image;
}

// Whether a width x height image can be halved with an exact 2 x 2 box and still be at least
// the target's size.
bool CanHalve(int width, int height, QSize target) {
    return width % 2 == 0 && height % 2 == 0 && width / 2 >= target.width() &&
           height / 2 >= target.height();
}

// 32-bit rows halved in both directions by libyuv, each result pixel the rounded mean of four.
QImage Halved(const std::uint8_t* rows, int stride, int width, int height) {
    QImage half(width / 2, height / 2, QImage::Format_RGB32);
    if (half.isNull() ||
        libyuv::ARGBScale(rows, stride, width, height, half.bits(), int(half.bytesPerLine()),
                          half.width(), half.height(), libyuv::kFilterBox) != 0)
        return {};
    return half;
}

}  // namespace

std::shared_ptr<const gdi::DibSectionInfo> DrawableBitmap(const ole::IPictureDisp& picture) {
    auto dib = gdi::ShareDibSection(picture.Handle());
    if (!dib || !gdi::HasReadableRows(*dib)) return nullptr;
    return dib;
}

QImage ImageFromPicture(const ole::IPictureDisp& picture) {
    auto dib = DrawableBitmap(picture);
    return dib ? ImageFromBitmap(*dib) : QImage();
}

QImage ScaledImageFromBitmap(const gdi::DibSectionInfo& dib, QSize size) {
    if (size.isEmpty()) return {};
    if (!HoldsRgb32Rows(dib)) {
        QImage full = ImageFromBitmap(dib);
        return full.isNull() ? full
                             : full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A frame many times the target's size is first halved with libyuv's exact 2 x 2 box while
    // it stays at least that size, a tenth of what Qt's smooth scaling costs for the same rows;
    // Qt's smooth scaling does the rest. A snapshot's pane picture is made while its JPEG is
    // encoded on the other cores. A bottom-up bitmap is read from its last row up.
    const int width = dib.header.biWidth, height = std::abs(dib.header.biHeight);
    if (CanHalve(width, height, size)) {
        const bool bottomUp = dib.header.biHeight > 0;
        const std::uint8_t* top =
            dib.bits + (bottomUp ? std::ptrdiff_t(height - 1) * dib.stride : 0);
        QImage half = Halved(top, bottomUp ? -dib.stride : dib.stride, width, height);
        while (!half.isNull() && CanHalve(half.width(), half.height(), size))
            half = Halved(half.constBits(), int(half.bytesPerLine()), half.width(), half.height());
        if (!half.isNull())
            return half.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    }
    // A view of the bitmap's rows in memory order: upside down for a bottom-up bitmap, which
    // the small result is turned round for.
    const QImage rows(dib.bits, dib.header.biWidth, std::abs(dib.header.biHeight), dib.stride,
                      QImage::Format_RGB32);
    QImage scaled = rows.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (dib.header.biHeight > 0) scaled.mirror(false, true);
    return scaled.convertToFormat(QImage::Format_RGB32);
}

}  // namespace qtplatform
