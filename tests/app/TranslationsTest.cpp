// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Qt's own texts follow the user's language when its translations are installed
// (qt6-translations-l10n); with none for the language they stay English.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/Translations.h"

namespace apptest {
namespace {

// The Cancel button of Qt's standard dialogs and message boxes.
QString QtCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST(QtTranslations, TheStandardButtonsSpeakTheUsersLanguage) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qt_de.qm"))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    struct Case {
        QLocale locale;
        const char* cancel;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Abbrechen"},
        {QLocale(QLocale::German, QLocale::Austria), "Abbrechen"},  // falls back to "de"
        {QLocale(QLocale::French, QLocale::France), "Annuler"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QTranslator* translator = app::LoadQtTranslations(*QCoreApplication::instance(), c.locale);
        EXPECT_EQ(QtCancel(), c.cancel);
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        EXPECT_EQ(QtCancel(), "Cancel");
    }
}

}  // namespace
}  // namespace apptest
