// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A renderer's picture as a QImage, without a copy: the image reads the picture's own memory and
// holds a reference to it until its last copy goes. The image is read-only; Qt copies it first
// should anyone write to it. Any thread.

#include <QImage>

#include "platform/toolkit/BgrxPicture.h"

namespace qtplatform {

// A null image for a null picture.
QImage ImageOf(toolkit::SharedBgrxPicture picture);

}  // namespace qtplatform
