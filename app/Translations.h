// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Qt's own translations (the standard dialogs' buttons and labels) for the user's language, as
// the desktop sets it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). The program's own texts go through
// Qt's translation calls in the context of the window or service that shows them; their English
// wording is the source text, listed for translators in translations/stillframe.ts. GUI thread.

#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace app {

// Installs the translation of Qt's texts for `locale` into `application`, when one is installed
// (qt6-translations-l10n); English otherwise. Returns the installed translator, owned by the
// application, or nullptr when none was found.
QTranslator* LoadQtTranslations(QCoreApplication& application,
                                const QLocale& locale = QLocale::system());

}  // namespace app
