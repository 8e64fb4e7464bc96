// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace app {

// Checks the font database before naming Tahoma, since QFont accepts an absent family without an
// error and quietly substitutes another font.
QFont WindowFont() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return QFont(QStringLiteral("Tahoma"), 9);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    return font;
}

}  // namespace app
