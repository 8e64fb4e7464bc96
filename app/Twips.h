#pragma once
// Window layouts are given in twips (1/1440 inch); widgets are placed in pixels. The conversion
// uses the toolkit's twips per pixel (15 at 96 DPI) and rounds to the nearest pixel, halves to
// even.

#include <QRect>

#include "platform/toolkit/CheckedMath.h"
#include "platform/toolkit/Toolkit.h"

namespace app {

inline int PixelsX(double twips) {
    return toolkit::RoundToInt32(twips / toolkit::CurrentToolkit().TwipsPerPixelX());
}

inline int PixelsY(double twips) {
    return toolkit::RoundToInt32(twips / toolkit::CurrentToolkit().TwipsPerPixelY());
}

inline QRect PixelRect(double left, double top, double width, double height) {
    return QRect(PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height));
}

}  // namespace app
