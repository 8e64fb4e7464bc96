#pragma once
// A picture's bitmap as a QImage that shares nothing with it (a deep copy), for drawing.

#include <QImage>

#include "platform/ole/Ole.h"

namespace qtplatform {

// A null image when the picture's bitmap handle is unknown.
QImage ImageFromPicture(const ole::IPictureDisp& picture);

}  // namespace qtplatform
