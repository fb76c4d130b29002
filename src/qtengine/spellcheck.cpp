#include "spellcheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWebEngineProfile>

namespace zarvo::spellcheck {

QString dictionaryPath()
{
    // The engine reads QTWEBENGINE_DICTIONARIES_PATH first, then the folder beside the program.
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINE_DICTIONARIES_PATH");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/qtwebengine_dictionaries");
}

bool dictionaryAvailable()
{
    return QFileInfo::exists(dictionaryPath() + QLatin1Char('/') + QLatin1String(kLanguage) + QStringLiteral(".bdic"));
}

void enable(QWebEngineProfile *profile)
{
    if (!dictionaryAvailable())
        return; // without the dictionary the checker would mark nothing and only cost time
    profile->setSpellCheckLanguages({QString::fromLatin1(kLanguage)});
    profile->setSpellCheckEnabled(true);
}

} // namespace zarvo::spellcheck
