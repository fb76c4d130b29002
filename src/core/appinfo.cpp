#include "appinfo.h"
#include "services.h"

#include <QCoreApplication>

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

QString programDirectory()
{
    if (const core::Services *services = core::Services::find(); services && !services->programDirectory.isEmpty())
        return services->programDirectory;
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString &dir) { core::Services::current().programDirectory = dir; }

} // namespace zarvo::appinfo
