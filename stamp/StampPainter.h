// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the stamp goes in a picture and how big it is: the letters' pixel size follows the
// picture's height, and the band is as big as the text plus a margin, in the bottom-right
// corner. Qt GUI; GUI thread, with a QGuiApplication.

#include <QImage>
#include <QString>

namespace stamp {

// The letters' height in pixels for a picture `pictureHeight` pixels high: a twenty-fifth of
// it, never below 8 pixels, so a 480-line picture gets 19 and a 1080-line one 43.
int LetterPixels(int pictureHeight);

// Draws `text` on `picture` (any format QPainter paints on), flipped upside down when
// `bottomUp`: the image then holds the picture's rows in memory order, bottom row first.
void PaintStamp(QImage& picture, bool bottomUp, const QString& text);

}  // namespace stamp
