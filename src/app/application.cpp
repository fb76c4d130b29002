#include "application.h"

#include "platform/appinfo.h"
#include "platform/forms.h"
#include "platform/layout.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <unistd.h>

namespace zarvo::application {

void setUp(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_de", "qtwebengine_de"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), translations))
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
    QApplication::setApplicationName(appinfo::title());
    QApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/zarvo.png")));
    layout::registerFontSubstitutes();
    app.setFont(layout::dialogFont());
    // Hidden windows count as loaded: the program ends when the window list is empty.
    QApplication::setQuitOnLastWindowClosed(false);
}

bool sandboxUnavailableAsRoot()
{
    if (::geteuid() != 0)
        return false;
    if (qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1"))
        return false;
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")))
        return false;
    return true;
}

const char *sandboxMessage()
{
    return "ZARVOBrowser mini kann nicht als Administrator (root) gestartet werden: Die Schutzumgebung "
           "(Sandbox) der Web-Engine läuft nicht mit Administratorrechten. Bitte als normaler Benutzer "
           "starten, oder die Sandbox bewusst abschalten (QTWEBENGINE_DISABLE_SANDBOX=1).";
}

} // namespace zarvo::application
