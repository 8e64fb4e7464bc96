// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stamp/StampPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace stamp {

int LetterPixels(int pictureHeight) {
    return std::max(8, (pictureHeight + 12) / 25);
}

void PaintStamp(QImage& picture, bool bottomUp, const QString& text) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(LetterPixels(picture.height()));
    // Letters stay whole on any background: hinting for the pixel grid, no sub-pixel colours,
    // which a JPEG's chroma subsampling would smear.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    const QFontMetrics metrics(font);
    const int margin = std::max(2, metrics.height() / 4);
    const int widest = std::max(1, picture.width() - 2 * margin);

    QStringList lines = text.split(QLatin1Char('\n'));
    int textWidth = 0;
    for (QString& line : lines) {
        line = metrics.elidedText(line, Qt::ElideRight, widest);
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    }
    const int lineHeight = metrics.height();
    const QRect band(picture.width() - textWidth - 2 * margin,
                     picture.height() - int(lines.size()) * lineHeight - 2 * margin,
                     textWidth + 2 * margin, int(lines.size()) * lineHeight + 2 * margin);

    QPainter painter(&picture);
    if (bottomUp) {
        // The picture's top row is the image's last: draw in the picture's own coordinates.
        painter.translate(0, picture.height());
        painter.scale(1, -1);
    }
    painter.setClipRect(band.intersected(QRect(0, 0, picture.width(), picture.height())));
    painter.fillRect(band, Qt::black);
    painter.setPen(Qt::white);
    painter.setFont(font);
    int y = band.top() + margin;
    for (const QString& line : lines) {
        // Right-to-left lines (Arabic, Hebrew) keep to the band's right edge, as the others do.
        painter.drawText(QRect(band.left() + margin, y, textWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

}  // namespace stamp
