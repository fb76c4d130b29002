/*
 * Supplies the program's title, version and directory.
 */
#include "appinfo.h"

#include <QCoreApplication>

namespace zarvo::appinfo {
namespace {
QString &programDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

QString title() { return QStringLiteral("ZARVOBrowser mini"); }
int versionMajor() { return 1; }
int versionMinor() { return 0; }
int versionRevision() { return 1; }

QString versionText()
{
    return QStringLiteral("Version ") + QString::number(versionMajor()) + QLatin1Char('.')
        + QString::number(versionMinor()) + QLatin1Char('.') + QString::number(versionRevision());
}

QString programDirectory()
{
    // A directory set with setProgramDirectory wins; setting an empty one brings back the
    // executable's own, for which Qt needs the application object.
    if (!programDirOverride().isEmpty())
        return programDirOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString &dir) { programDirOverride() = dir; }

} // namespace zarvo::appinfo
