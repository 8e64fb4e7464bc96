#pragma once
// A picture's bitmap as a QImage, for drawing.

#include <QImage>
#include <QSize>

#include "platform/ole/Ole.h"

namespace qtplatform {

// A copy that shares nothing with the picture; a null image when its bitmap handle is unknown.
QImage ImageFromPicture(const ole::IPictureDisp& picture);

// The picture scaled smoothly to `size` (the whole bitmap stretched over it), made in one pass
// from the bitmap's own rows where it holds 32-bit pixels, so a frame-sized picture is never
// copied at full size first. A null image when the handle is unknown or `size` is empty.
QImage ScaledImageFromPicture(const ole::IPictureDisp& picture, QSize size);

}  // namespace qtplatform
