// What a page stored just before the program ended is there after a restart: a cookie from a
// response header, a cookie set by script and an entry of local storage, for every way the
// program ends ("&Beenden", the last window's close box, a stop request from the desktop) and
// for a short time between the page's last write and the end. Each row runs the program many
// times (ZARVO_ENDSAVE_RUNS, 20 by default), so this check is long and runs outside the
// default suite: scripts/endsave.sh runs it under load and prints the table of losses.
//
// Each run is a program of its own (this binary, started again): the page stores, the program
// ends; then a second program on the same profile reads back what the page finds.

#include "app/application.h"
#include "app/module1.h"
#include "app/program.h"
#include "browser/frmMain.h"
#include "forms/forms.h"
#include "qtengine/qtwebengine.h"
#include "support/engineof.h"
#include "support/eventwait.h"
#include "support/httpserver.h"
#include "support/pagescript.h"
#include "support/programend.h"
#include "support/recordingui.h"
#include "support/programside.h"
#include "support/selfrun.h"

#include <QApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <cstdio>
#include <cstdlib>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// ---- The program side -------------------------------------------------------------------


[[noreturn]] void giveUp(const char *what)
{
    std::fprintf(stderr, "ENDSAVE FAILED: %s\n", what);
    std::fflush(stderr);
    std::_Exit(3);
}

void endOrGiveUp(frmMain *main, const QString &how)
{
    if (!endProgram(main, how))
        giveUp("unknown way to end");
}

// The store run ends the program once the page's title says that its script has stored
// everything, after the given delay; the read run prints what the page finds.
void runCase(frmMain *main)
{
    QWebEnginePage *page = engineOf<QtWebEngine>(main->WebBrowser1)->page();
    if (qEnvironmentVariable("ZARVO_ENDSAVE_MODE") == QLatin1String("read")) {
        if (!zarvo::test::waitFor([&] { return main->WebBrowser1->LocationName() == QLatin1String("Gelesen"); }, 60000))
            giveUp("the read page did not load");
        std::printf("COOKIE=%s\n", qPrintable(runJs(page, QStringLiteral("document.cookie"))));
        std::printf("LOCAL=%s\n", qPrintable(runJs(page, QStringLiteral("String(localStorage.getItem('l'))"))));
        std::fflush(stdout);
        main->mnuFileExit->trigger();
        return;
    }
    const int delay = qEnvironmentVariableIntValue("ZARVO_ENDSAVE_DELAY");
    const QString end = qEnvironmentVariable("ZARVO_ENDSAVE_END");
    const auto stored = [main] { return main->WebBrowser1->LocationName() == QLatin1String("Gespeichert"); };
    if (stored()) {
        QTimer::singleShot(delay, main, [main, end] { endOrGiveUp(main, end); });
        return;
    }
    // The end follows the title's change without a round of polling in between.
    auto *watch = new QObject(main);
    QObject::connect(page, &QWebEnginePage::titleChanged, watch, [main, end, delay, watch](const QString &title) {
        if (title != QLatin1String("Gespeichert"))
            return;
        watch->deleteLater();
        QTimer::singleShot(delay, main, [main, end] { endOrGiveUp(main, end); });
    });
    QTimer::singleShot(60000, main, [] { giveUp("the store page did not store"); });
}

int programMain(int argc, char *argv[])
{
    return runProgramSide(argc, argv, [](frmMain *main, RecordingUi &) { runCase(main); });
}

} // namespace

// ---- The test side ------------------------------------------------------------------------

class tst_endsave : public QObject
{
    Q_OBJECT

private:
    HttpServer server;

    SelfRun run(const QString &home, const QString &page, QHash<QString, QString> settings)
    {
        settings.insert(QStringLiteral("ZARVO_ENDSAVE_CASE"), QStringLiteral("1"));
        return runSelf(home, server.url(page), settings, 120000);
    }

private slots:
    void initTestCase()
    {
        HttpServer::Response store;
        store.headers = {{"Set-Cookie", "h=kopf; Max-Age=99999; Path=/"}};
        store.body = "<html><head><title>Speichert</title></head><body>Speichert<script>"
                     "document.cookie = 's=skript; max-age=99999; path=/';"
                     "localStorage.setItem('l', 'lokal');"
                     "document.title = 'Gespeichert';"
                     "</script></body></html>";
        server.route(QStringLiteral("/store"), store);
        server.page(QStringLiteral("/read"), "<html><head><title>Gelesen</title></head><body>Gelesen</body></html>");
    }

    void whatThePageStoredSurvivesTheEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("delay");
        for (const char *end : {"Beenden", "close box", "SIGTERM"})
            for (const int delay : {0, 100, 1000})
                QTest::addRow("%s after %d ms", end, delay) << QString::fromLatin1(end) << delay;
    }

    void whatThePageStoredSurvivesTheEnd()
    {
        QFETCH(QString, end);
        QFETCH(int, delay);
        const int runs = qMax(1, qEnvironmentVariableIntValue("ZARVO_ENDSAVE_RUNS") ?: 20);
        int lostHeader = 0, lostScript = 0, lostLocal = 0, failed = 0;
        QByteArray firstFailure;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir home;
            const SelfRun store = run(home.path(), QStringLiteral("/store"),
                                  {{QStringLiteral("ZARVO_ENDSAVE_END"), end},
                                   {QStringLiteral("ZARVO_ENDSAVE_DELAY"), QString::number(delay)}});
            const SelfRun read = run(home.path(), QStringLiteral("/read"), {{QStringLiteral("ZARVO_ENDSAVE_MODE"), QStringLiteral("read")}});
            if (!store.ok() || !read.ok()) {
                ++failed;
                if (firstFailure.isEmpty())
                    firstFailure = store.err.right(2000) + "\n--- read:\n" + read.err.right(2000);
                continue;
            }
            QByteArray cookies, local;
            for (const QByteArray &line : read.out.split('\n')) {
                if (line.startsWith("COOKIE="))
                    cookies = line.mid(7);
                else if (line.startsWith("LOCAL="))
                    local = line.mid(6);
            }
            if (!cookies.contains("h=kopf") || !cookies.contains("s=skript") || local != "lokal") {
                std::printf("LOST in run %d: cookies \"%s\", local \"%s\"\n", i + 1, cookies.constData(), local.constData());
                QDirIterator files(home.path(), {QStringLiteral("Cookies*")}, QDir::Files, QDirIterator::Subdirectories);
                while (files.hasNext()) {
                    QFile file(files.next());
                    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                    std::printf("LOST: %s: %lld bytes, %s kopf\n", qPrintable(file.fileName()), qlonglong(bytes.size()),
                                bytes.contains("kopf") ? "holds" : "without");
                }
            }
            lostHeader += cookies.contains("h=kopf") ? 0 : 1;
            lostScript += cookies.contains("s=skript") ? 0 : 1;
            lostLocal += local == "lokal" ? 0 : 1;
        }
        std::printf("ENDSAVE | %s | %d ms | %d runs | header cookie lost %d | script cookie lost %d | local storage lost %d | "
                    "runs failed %d\n",
                    qPrintable(end), delay, runs, lostHeader, lostScript, lostLocal, failed);
        std::fflush(stdout);
        QVERIFY2(failed == 0, firstFailure.constData());
        QCOMPARE(lostHeader, 0);
        QCOMPARE(lostScript, 0);
        QCOMPARE(lostLocal, 0);
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("ZARVO_ENDSAVE_CASE"))
        return programMain(argc, argv);
    QCoreApplication app(argc, argv);
    tst_endsave tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_endsave.moc"
