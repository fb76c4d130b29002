// Many windows on the real engine, opened and closed as a user does, and the program ended in
// every way it can end, also while pages are still loading. Each case runs in a program of its
// own (this binary, started again), so that the end is the program's real end: windows closed,
// the engine profile stored. A second run then sees the cookie that the first window set.

#include "app/application.h"
#include "app/program.h"
#include "app/module1.h"
#include "browser/frmMain.h"
#include "forms/forms.h"
#include "qtengine/qtwebengine.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/httpserver.h"
#include "support/pageinput.h"
#include "support/pagescript.h"
#include "support/programend.h"
#include "support/recordingui.h"
#include "support/programside.h"
#include "support/selfrun.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// ---- The program side: one case, driven from inside the event loop ----------------------



QPointer<frmMain> g_main;
RecordingUi *g_ui = nullptr;

[[noreturn]] void giveUp(const char *what)
{
    std::fprintf(stderr, "STRESS FAILED: %s (windows loaded: %d)\n", what, WindowList::Count(test::runtime()));
    if (g_main)
        std::fprintf(stderr, "main window: busy %d, at %s, title %s\n", int(g_main->WebBrowser1->Busy()),
                     qPrintable(g_main->WebBrowser1->LocationURL()), qPrintable(g_main->WebBrowser1->LocationName()));
    if (g_ui)
        std::fprintf(stderr, "shown so far: %s\n", qPrintable(g_ui->events.join(QLatin1String(" | "))));
    std::fflush(stderr);
    std::_Exit(3);
}

void waitFor(const std::function<bool()> &condition, const char *what)
{
    if (!zarvo::test::waitFor(condition, 60000))
        giveUp(what);
}

frmMain *openPopupByClick(frmMain *main)
{
    const int before = WindowList::Count(test::runtime());
    QWebEngineView *view = engineOf<QtWebEngine>(main->WebBrowser1)->view();
    // A page that has just loaded may not take a click yet; the click is repeated until it has.
    if (!clickPage(view, QPoint(60, 60), [&] { return WindowList::Count(test::runtime()) == before + 1; }))
        giveUp("no pop-up main window after a click");
    auto *popup = qobject_cast<frmMain *>(test::newestWindow());
    if (!popup)
        giveUp("the newest window is not a main window");
    return popup;
}

frmBrowser *openSecondary(frmMain *main)
{
    const int before = WindowList::Count(test::runtime());
    main->mnuViewBrowser->trigger();
    waitFor([&] { return WindowList::Count(test::runtime()) == before + 1; }, "no secondary window");
    auto *secondary = qobject_cast<frmBrowser *>(test::newestWindow());
    if (!secondary)
        giveUp("the newest window is not a secondary window");
    return secondary;
}

bool loaded(WebEngine *engine, const QString &title)
{
    return !engine->Busy() && engine->LocationName() == title;
}

void closeByCloseBox(QWidget *window)
{
    QPointer<QWidget> guard(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the case named by the environment; called once the event loop runs.
void runCase(frmMain *main)
{
    const QString base = qEnvironmentVariable("ZARVO_STRESS_BASE");
    const int cycles = qEnvironmentVariableIntValue("ZARVO_STRESS_CYCLES");
    const int popupsAtEnd = qEnvironmentVariableIntValue("ZARVO_STRESS_POPUPS_AT_END");
    const int secondariesAtEnd = qEnvironmentVariableIntValue("ZARVO_STRESS_SECONDARIES_AT_END");
    const bool loadingAtEnd = qEnvironmentVariableIntValue("ZARVO_STRESS_LOADING") != 0;
    const QString end = qEnvironmentVariable("ZARVO_STRESS_END");
    const QString kind = qEnvironmentVariable("ZARVO_STRESS_KIND");

    waitFor([&] { return loaded(main->WebBrowser1, QStringLiteral("Stress")); }, "start page not loaded");
    if (kind == QLatin1String("cookie")) {
        std::printf("COOKIE=%s\n", qPrintable(runJs(engineOf<QtWebEngine>(main->WebBrowser1)->page(), QStringLiteral("document.cookie"))));
        std::printf("PROFILE=%s\n", engineOf<QtWebEngine>(main->WebBrowser1)->page()->profile()->isOffTheRecord() ? "private" : "stored");
        std::fflush(stdout);
        main->mnuFileExit->trigger();
        return;
    }

    int opened = 0;
    for (int i = 0; i < cycles; ++i) {
        if (kind == QLatin1String("popups")) {
            frmMain *popup = openPopupByClick(main);
            waitFor([&] { return loaded(popup->WebBrowser1, QStringLiteral("Ziel")); }, "pop-up page not loaded");
            closeByCloseBox(popup);
        } else {
            frmBrowser *secondary = openSecondary(main);
            waitFor([&] { return loaded(secondary->brwWebBrowser, QStringLiteral("Stress")); }, "secondary page not loaded");
            closeByCloseBox(secondary);
        }
        ++opened;
        waitFor([&] { return WindowList::Count(test::runtime()) == 1; }, "a closed window stayed loaded");
        std::fprintf(stderr, "STRESS: cycle %d done\n", i + 1);
    }

    for (int i = 0; i < popupsAtEnd; ++i) {
        frmMain *popup = openPopupByClick(main);
        ++opened;
        if (loadingAtEnd)
            popup->WebBrowser1->Navigate(base + QStringLiteral("/held"));
    }
    for (int i = 0; i < secondariesAtEnd; ++i) {
        frmBrowser *secondary = openSecondary(main);
        ++opened;
        if (loadingAtEnd)
            secondary->brwWebBrowser->Navigate(base + QStringLiteral("/held"));
    }
    if (loadingAtEnd)
        main->WebBrowser1->Navigate(base + QStringLiteral("/held"));
    std::printf("OPENED=%d OPEN_AT_END=%d\n", opened, WindowList::Count(test::runtime()));
    std::fflush(stdout);
    if (!endProgram(main, end))
        giveUp("unknown way to end");
}

int programMain(int argc, char *argv[])
{
    // Boxes are answered at once; the case reports what was shown.
    return runProgramSide(
        argc, argv,
        [](frmMain *main, RecordingUi &ui) {
            g_ui = &ui;
            g_main = main;
            runCase(main);
        },
        [](const RecordingUi &ui) {
            g_ui = nullptr;
            for (const ShownBox &box : std::as_const(ui.boxes))
                std::fprintf(stderr, "box shown: %s\n", qPrintable(box.text));
        });
}

} // namespace

// ---- The test side: starts the program for each case and reads what it reports ---------

// The engine's cookie files below home, each with its size and whether it holds text.
QByteArray cookieFiles(const QString &home, const QByteArray &text)
{
    QByteArray found;
    QDirIterator files(home, {QStringLiteral("Cookies*")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        found += file.fileName().toUtf8() + ": " + QByteArray::number(bytes.size()) + " bytes, "
            + (bytes.contains(text) ? "holds " : "without ") + text + "\n";
    }
    return found;
}

class tst_stress : public QObject
{
    Q_OBJECT

private:
    HttpServer server;

    // Kind "cookie" starts on a page that sets nothing and reads the cookie back.
    SelfRun run(const QString &home, const QString &kind, QHash<QString, QString> settings)
    {
        settings.insert(QStringLiteral("ZARVO_STRESS_CASE"), QStringLiteral("1"));
        settings.insert(QStringLiteral("ZARVO_STRESS_KIND"), kind);
        settings.insert(QStringLiteral("ZARVO_STRESS_BASE"), server.url(QString()));
        const QString start = server.url(kind == QLatin1String("cookie") ? QStringLiteral("/again") : QStringLiteral("/stress"));
        return runSelf(home, start, settings, 480000);
    }

private slots:
    void initTestCase()
    {
        const QByteArray link = "<a href='/target' target='_blank' style='display:block;width:600px;height:300px'>Neu</a>";
        server.page(QStringLiteral("/stress"),
                    "<html><head><title>Stress</title></head><body>" + link
                        + "<script>document.cookie = 'z=stress; max-age=99999; path=/';</script></body></html>");
        server.page(QStringLiteral("/again"), "<html><head><title>Stress</title></head><body>wieder da</body></html>");
        server.page(QStringLiteral("/target"), "<html><head><title>Ziel</title></head><body>Zielseite</body></html>");
        HttpServer::Response held;
        held.hold = true;
        server.route(QStringLiteral("/held"), held);
    }

    void windowsComeAndGoAndTheProgramEnds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cycles");
        QTest::addColumn<int>("popupsAtEnd");
        QTest::addColumn<int>("secondariesAtEnd");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("end");

        QTest::newRow("30 pop-ups opened by a click and closed, then Beenden") << "popups" << 30 << 0 << 0 << false << "Beenden";
        QTest::newRow("30 secondary windows opened and closed, then the close box")
            << "secondaries" << 30 << 0 << 0 << false << "close box";
        QTest::newRow("10 of each kind open at the end, SIGTERM") << "popups" << 0 << 10 << 10 << false << "SIGTERM";
        QTest::newRow("10 of each kind open and loading at the end, SIGTERM") << "popups" << 0 << 10 << 10 << true << "SIGTERM";
        QTest::newRow("10 of each kind open and loading at the end, Beenden") << "popups" << 0 << 10 << 10 << true << "Beenden";
    }

    void windowsComeAndGoAndTheProgramEnds()
    {
        QFETCH(QString, kind);
        QFETCH(int, cycles);
        QFETCH(int, popupsAtEnd);
        QFETCH(int, secondariesAtEnd);
        QFETCH(bool, loading);
        QFETCH(QString, end);

        QTemporaryDir home;
        const SelfRun stress = run(home.path(), kind,
                               {{QStringLiteral("ZARVO_STRESS_CYCLES"), QString::number(cycles)},
                                {QStringLiteral("ZARVO_STRESS_POPUPS_AT_END"), QString::number(popupsAtEnd)},
                                {QStringLiteral("ZARVO_STRESS_SECONDARIES_AT_END"), QString::number(secondariesAtEnd)},
                                {QStringLiteral("ZARVO_STRESS_LOADING"), loading ? QStringLiteral("1") : QStringLiteral("0")},
                                {QStringLiteral("ZARVO_STRESS_END"), end}});
        // Qt Test cuts a failure's message at about 1000 characters: what the case reported of
        // itself comes first, the program's other output after it.
        QByteArrayList own;
        for (const QByteArray &line : stress.err.split('\n'))
            if (line.startsWith("STRESS FAILED") || line.startsWith("main window:") || line.startsWith("shown so far:")
                || line.startsWith("box shown:"))
                own << line;
        const QByteArray report = "exit " + QByteArray::number(stress.exitCode) + "\n" + own.join('\n') + "\nstdout:\n"
            + stress.out + "\nstderr:\n" + stress.err.right(6000);
        QVERIFY2(stress.status == QProcess::NormalExit && stress.exitCode == 0, report.constData());
        const QByteArray expected = "OPENED=" + QByteArray::number(cycles + popupsAtEnd + secondariesAtEnd)
            + " OPEN_AT_END=" + QByteArray::number(1 + popupsAtEnd + secondariesAtEnd);
        QVERIFY2(stress.out.contains(expected), report.constData());
        QVERIFY2(!stress.err.contains("Sanitizer") && !stress.err.contains("runtime error"), report.constData());

        // The profile was stored at the end: a restart sees the first window's cookie. A
        // failure tells whether the engine's cookie file holds it.
        const SelfRun again = run(home.path(), QStringLiteral("cookie"), {});
        QVERIFY2(again.status == QProcess::NormalExit && again.exitCode == 0, again.err.right(6000).constData());
        QVERIFY2(again.out.contains("COOKIE=z=stress"),
                 (cookieFiles(home.path(), "stress") + again.out + "\nthe first run's end:\n" + stress.err.right(1500)).constData());
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("ZARVO_STRESS_CASE"))
        return programMain(argc, argv);
    application::registerUrlSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    zarvo::Program program(app);
    tst_stress tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_stress.moc"
