// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/BgrxImage.h"

namespace qtplatform {

namespace {

void ReleasePicture(void* held) {
    delete static_cast<toolkit::SharedBgrxPicture*>(held);
}

}  // namespace

QImage ImageOf(toolkit::SharedBgrxPicture picture) {
    if (!picture) return {};
    const toolkit::BgrxPicture& pixels = *picture;
    // B, G, R, X bytes are Format_RGB32 on a little-endian machine.
    return QImage(pixels.Bits(), pixels.Width(), pixels.Height(), qsizetype(pixels.Stride()),
                  QImage::Format_RGB32, &ReleasePicture,
                  new toolkit::SharedBgrxPicture(std::move(picture)));
}

}  // namespace qtplatform
