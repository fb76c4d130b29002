#pragma once
// German spell checking in the text fields of web pages: the engine's checker with the German
// dictionary the build puts beside the program. The engine marks misspelt words and puts its
// suggestions on top of the page's own context menu.

#include <QString>

class QWebEngineProfile;

namespace zarvo::spellcheck {

// The language the pages are checked in; the dictionary file carries the same name.
inline constexpr char kLanguage[] = "de-DE";

// The folder the engine takes its dictionaries from: qtwebengine_dictionaries beside the program.
QString dictionaryPath();
bool dictionaryAvailable();

// Switches the checker on for German when the dictionary is there.
void enable(QWebEngineProfile *profile);

} // namespace zarvo::spellcheck
