#include "platform/qt/PictureImage.h"

#include <cstdlib>

#include "platform/gdi/DibRows.h"

namespace qtplatform {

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

}  // namespace qtplatform
