// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A picture's bitmap as a QImage, for drawing.

#include <QImage>
#include <QSize>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/ole/Ole.h"

namespace qtplatform {

// A copy that shares nothing with the picture; a null image when its bitmap handle is unknown.
QImage ImageFromPicture(const ole::IPictureDisp& picture);

// The picture's bitmap, shared, for reading on any thread; null when the handle is unknown or
// its rows cannot be read. GUI thread.
std::shared_ptr<const gdi::DibSectionInfo> DrawableBitmap(const ole::IPictureDisp& picture);

// The bitmap scaled smoothly to `size` (stretched over it), made in one pass from its own rows
// where it holds 32-bit pixels, so a frame-sized bitmap is never copied at full size first. A
// null image when `size` is empty. Any thread.
QImage ScaledImageFromBitmap(const gdi::DibSectionInfo& bitmap, QSize size);

}  // namespace qtplatform
