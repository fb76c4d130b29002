#include "application.h"

#include "core/appinfo.h"
#include "core/failure.h"
#include "forms/forms.h"
#include "forms/layout.h"
#include "forms/ui.h"
#include "help/helpcontext.h"
#include "qtengine/inlinepages.h"
#include "secondary/frmBrowser.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvo::application {

namespace {
// Adds a feature to the engine's --disable-features list. The engine reads one such switch (the
// last one given), so a list given in QTWEBENGINE_CHROMIUM_FLAGS is extended, not replaced.
void disableFeature(QList<QByteArray> &flags, const QByteArray &feature)
{
    const QByteArray prefix = QByteArrayLiteral("--disable-features=");
    for (auto it = flags.rbegin(); it != flags.rend(); ++it) {
        QByteArray &flag = *it;
        if (!flag.startsWith(prefix))
            continue;
        const QList<QByteArray> listed = flag.mid(prefix.size()).split(',');
        if (!listed.contains(feature))
            flag += (listed.size() == 1 && listed.first().isEmpty() ? "" : ",") + feature;
        return;
    }
    flags.append(prefix + feature);
}
} // namespace

QByteArray engineSwitches(const QByteArray &given)
{
    QList<QByteArray> flags;
    if (!given.isEmpty())
        flags = given.split(' ');
    // Windows showing the same site share one renderer process instead of starting one each.
    // Strict site isolation keeps every other site in processes of its own (without it the engine
    // would put all sites that it does not isolate into one shared process); the sandbox stays as
    // it is.
    for (const QByteArray &flag : {QByteArrayLiteral("--site-per-process"), QByteArrayLiteral("--process-per-site")}) {
        if (!flags.contains(flag))
            flags.append(flag);
    }
    // No spare renderer process: the engine would keep one started in advance for the next page
    // of a new site, for the program's whole life, a process and 4 MiB of memory of its own. A
    // page of a new site starts its renderer when its navigation starts, while its request runs.
    disableFeature(flags, QByteArrayLiteral("SpareRendererForSitePerProcess"));
    return flags.join(' ');
}

void registerUrlSchemes()
{
    registerInlinePageScheme();
    registerHelpScheme();
}

void setUp(QApplication &app, forms::Runtime &runtime, BrowsingHistory *history)
{
    // The engine reads its switches when it starts, after this.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", engineSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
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
    QApplication::setApplicationVersion(appinfo::versionNumber());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/zarvo.png")));
    // Lets the desktop match the windows to the launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.zarvo.zarvobrowser"));
    layout::registerFontSubstitutes();
    app.setFont(layout::dialogFont());
    // Hidden windows count as loaded: the program ends when the window list is empty.
    QApplication::setQuitOnLastWindowClosed(false);
    // A page in a window that does not handle new-window requests (the secondary window)
    // opens in a new secondary window, as a browser does by itself.
    runtime.setDefaultNewWindowHandler([&runtime, history]() -> WebEngine * {
        WebEngine *taken = nullptr;
        dispatch([&] {
            auto *window = new frmBrowser(runtime, history);
            window->Show();
            taken = window->brwWebBrowser;
        });
        return taken;
    });
}

namespace {
int g_signalPipe[2] = {-1, -1};
// The windows a stop request closes: the runtime last handed to closeWindowsOnTermination().
// The signal has no other way to them.
QPointer<forms::Runtime> g_stopping;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}
} // namespace

void closeWindowsOnTermination(forms::Runtime &runtime)
{
    g_stopping = &runtime;
    // One pipe and one listener for the program's life; the handlers are (re)installed.
    if (g_signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
            return;
        auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char byte;
            [[maybe_unused]] const auto got = ::read(g_signalPipe[1], &byte, 1);
            if (!g_stopping || g_stopping->sessionEnded())
                return;
            // Whatever is open waits for no one: boxes and dialogs close as cancelled first, so
            // that the handlers that opened them go on to their end once the windows are closed.
            g_stopping->ui.endDialogs();
            g_stopping->endSession();
        });
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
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
