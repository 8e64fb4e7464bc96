// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A widget's place in pixels from a window layout given in twips (toolkit::TwipsToPixels*).

#include <QRect>

#include "platform/toolkit/Twips.h"

namespace app {

inline QRect PixelRect(double left, double top, double width, double height) {
    return QRect(toolkit::TwipsToPixelsX(left), toolkit::TwipsToPixelsY(top),
                 toolkit::TwipsToPixelsX(width), toolkit::TwipsToPixelsY(height));
}

}  // namespace app
