#pragma once
// Qt's own translations (the standard dialogs' buttons and labels) for the user's language, as
// the desktop sets it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). The program's own texts go through
// Qt's translation calls in the context of the window or service that shows them; their English
// wording is the source text, listed for translators in translations/stillframe.ts. GUI thread.

class QCoreApplication;

namespace app {

// Installs the translation of Qt's texts for the system locale into `application`, when one is
// installed (qt6-translations-l10n); English otherwise. Returns whether one was loaded.
bool LoadQtTranslations(QCoreApplication& application);

}  // namespace app
