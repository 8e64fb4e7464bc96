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
// Whether the bitmap can be reduced by `factor` (2 or 4) in each direction with a box that
// covers whole pixels and still be at least the target's size.
bool CanReduce(int width, int height, int factor, QSize target) {
    return width % factor == 0 && height % factor == 0 && width / factor >= target.width() &&
           height / factor >= target.height();
}

// Each pixel the rounded mean of a `factor` x `factor` box: libyuv's exact box for a factor of 2,
// and for 4 the same applied twice in one pass over the rows.
QImage Reduced(const std::uint8_t* rows, int stride, int width, int height, int factor) {
    QImage reduced(width / factor, height / factor, QImage::Format_RGB32);
    if (reduced.isNull() ||
        libyuv::ARGBScale(rows, stride, width, height, reduced.bits(), int(reduced.bytesPerLine()),
                          reduced.width(), reduced.height(), libyuv::kFilterBox) != 0)
        return {};
    return reduced;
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
    // A frame many times the target's size is first reduced with libyuv's exact 4 x 4 or 2 x 2
    // box while it stays at least that size (a factor of 4 in one pass over the rows), a tenth
    // of what Qt's smooth scaling costs for the same rows; Qt's smooth scaling does the rest. A
    // bottom-up bitmap is read from its last row up.
    const int width = dib.header.biWidth, height = std::abs(dib.header.biHeight);
    const int first = CanReduce(width, height, 4, size) ? 4 : 2;
    if (CanReduce(width, height, first, size)) {
        const bool bottomUp = dib.header.biHeight > 0;
        const std::uint8_t* top =
            dib.bits + (bottomUp ? std::ptrdiff_t(height - 1) * dib.stride : 0);
        QImage reduced = Reduced(top, bottomUp ? -dib.stride : dib.stride, width, height, first);
        while (!reduced.isNull() && CanReduce(reduced.width(), reduced.height(), 2, size))
            reduced = Reduced(reduced.constBits(), int(reduced.bytesPerLine()), reduced.width(),
                              reduced.height(), 2);
        if (!reduced.isNull())
            return reduced.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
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
