// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QTranslator* LoadQtTranslations(QCoreApplication& application, const QLocale& locale) {
    // The application owns the translator, so it lives as long as texts are translated.
    auto* translator = new QTranslator(&application);
    // "qt" is the catalogue that gathers every Qt module's texts (qtbase's dialogs among them);
    // the locale's list of UI languages is tried in order, "de_AT" falling back to "de".
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace app
