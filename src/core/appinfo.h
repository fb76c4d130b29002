#pragma once
// The application object: title and version numbers. The program's folder is the file
// layer's (filelayer.h).

#include <QString>

namespace zarvo::appinfo {

QString title();          // "ZARVOBrowser mini"
int versionMajor();
int versionMinor();
int versionRevision();
QString versionNumber();  // "1.0.1"
QString versionText();    // "Version 1.0.1"

} // namespace zarvo::appinfo
