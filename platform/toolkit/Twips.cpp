// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/Twips.h"

#include "platform/toolkit/CheckedMath.h"
#include "platform/toolkit/Toolkit.h"

namespace toolkit {

// Converts between twips and pixels with the current toolkit's scale, asked for on each call and
// separately for each axis, so a toolkit must be installed first; only the conversions to pixels
// round.
std::int32_t TwipsToPixelsX(double twips, const char* source) {
    return RoundToInt32(static_cast<float>(twips / CurrentToolkit().TwipsPerPixelX()), source);
}

std::int32_t TwipsToPixelsY(double twips, const char* source) {
    return RoundToInt32(static_cast<float>(twips / CurrentToolkit().TwipsPerPixelY()), source);
}

double PixelsToTwipsX(double pixels) {
    return pixels * CurrentToolkit().TwipsPerPixelX();
}

double PixelsToTwipsY(double pixels) {
    return pixels * CurrentToolkit().TwipsPerPixelY();
}

}  // namespace toolkit
