// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Window layouts and control sizes are kept in twips (1/1440 inch); widgets are placed in pixels
// through the toolkit's scale (15 twips per pixel at 96 DPI). Twips become pixels as the
// toolkit's scale conversion gives them: the quotient in single precision, as forms keep their
// sizes, rounded to the nearest pixel, halves to even. Single precision also keeps an exact half
// a half where twips per pixel is not a whole number (1440 / 78 DPI): in double precision its
// last bit could tip it either way. GUI thread only (the scale is the current toolkit's).

#include <cstdint>

namespace toolkit {

// Raises error 6 (overflow) from `source` when the pixels do not fit in 32 bits.
std::int32_t TwipsToPixelsX(double twips, const char* source = "Stillframe");
std::int32_t TwipsToPixelsY(double twips, const char* source = "Stillframe");

double PixelsToTwipsX(double pixels);
double PixelsToTwipsY(double pixels);

}  // namespace toolkit
