// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/PictureImage.h"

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
    // A view of the bitmap's rows in memory order: upside down for a bottom-up bitmap, which
    // the small result is turned round for.
    const QImage rows(dib.bits, dib.header.biWidth, std::abs(dib.header.biHeight), dib.stride,
                      QImage::Format_RGB32);
    QImage scaled = rows.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (dib.header.biHeight > 0) scaled.mirror(false, true);
    return scaled.convertToFormat(QImage::Format_RGB32);
}

}  // namespace qtplatform
