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

}  // namespace

QImage ImageFromPicture(const ole::IPictureDisp& picture) {
    auto dib = gdi::ShareDibSection(picture.Handle());
    if (!dib || !gdi::HasReadableRows(*dib)) return {};
    const int width = dib->header.biWidth;
    const int height = std::abs(dib->header.biHeight);
    // RowToBgrx writes B, G, R, 0xFF: in memory exactly what Format_RGB32 holds.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y) {
        int row = dib->header.biHeight > 0 ? height - 1 - y : y;  // bottom-up unless negative
        gdi::RowToBgrx(*dib, row, image.scanLine(y));
    }
    return image;
}

QImage ScaledImageFromPicture(const ole::IPictureDisp& picture, QSize size) {
    if (size.isEmpty()) return {};
    auto dib = gdi::ShareDibSection(picture.Handle());
    if (!dib || !gdi::HasReadableRows(*dib)) return {};
    if (!HoldsRgb32Rows(*dib)) {
        QImage full = ImageFromPicture(picture);
        return full.isNull() ? full
                             : full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A view of the bitmap's rows in memory order, valid while `dib` is held: upside down for a
    // bottom-up bitmap, which the small result is turned round for.
    const QImage rows(dib->bits, dib->header.biWidth, std::abs(dib->header.biHeight), dib->stride,
                      QImage::Format_RGB32);
    QImage scaled = rows.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (dib->header.biHeight > 0) scaled.mirror(false, true);
    return scaled.convertToFormat(QImage::Format_RGB32);
}

}  // namespace qtplatform
