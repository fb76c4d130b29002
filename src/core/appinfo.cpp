#include "appinfo.h"

namespace zarvo::appinfo {
QString title() { return QStringLiteral("ZARVOBrowser mini"); }
// The version number is set once, in the project's CMake file.
int versionMajor() { return ZARVO_VERSION_MAJOR; }
int versionMinor() { return ZARVO_VERSION_MINOR; }
int versionRevision() { return ZARVO_VERSION_PATCH; }

QString versionNumber()
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionRevision());
}

QString versionText()
{
    return QStringLiteral("Version ") + versionNumber();
}

} // namespace zarvo::appinfo
