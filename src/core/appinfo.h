#pragma once
// The application object: title, version numbers, the program's directory.

#include <QString>

namespace zarvo::appinfo {

QString title();          // "ZARVOBrowser mini"
int versionMajor();
int versionMinor();
int versionRevision();
QString versionNumber();  // "1.0.1"
QString versionText();    // "Version 1.0.1"

// The folder that holds the program file, without a trailing separator.
QString programDirectory();
void setProgramDirectory(const QString &dir); // a test's own program folder

} // namespace zarvo::appinfo
