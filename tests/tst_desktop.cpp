// The program on a desktop with a real window manager (openbox on Xvfb), seen as a user sees it:
// the boxes of the start-up over the splash screen, the splash screen complete before the main
// window is built, the main window's frame in the screen's corner and the title bars that the
// window manager reads.

#include "app/frmSplash.h"
#include "app/module1.h"
#include "browser/frmMain.h"
#include "forms/forms.h"
#include "forms/twips.h"
#include "secondary/frmBrowser.h"
#include "support/desktop.h"
#include "support/fakeengine.h"
#include "support/recordingui.h"
#include "support/testenv.h"

#include <QDir>
#include <QMenuBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <csignal>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QByteArray kNoFile("<none>");

// Where the tests leave their screenshots, for a person to look at.
QString screenshotPath(const QString &name)
{
    QString file = name;
    file.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QCoreApplication::applicationDirPath() + QStringLiteral("/desktop-") + file + QStringLiteral(".png");
}

// A port on which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The built program, started as a user starts it on the desktop; it ends with the test.
class RunningProgram
{
public:
    RunningProgram(const QString &workingDirectory, const QString &home)
    {
        QProcessEnvironment env = desktop().environment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.webenginecontext.debug=false"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workingDirectory);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ZARVO_PROGRAM), {});
        m_process.waitForStarted(30000);
    }
    ~RunningProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// Names the windows that cover a window, for a failure message.
QString describe(const QList<xcb_window_t> &windows)
{
    QStringList names;
    for (xcb_window_t w : windows)
        names << QStringLiteral("0x%1").arg(w, 0, 16);
    return names.join(QLatin1String(", "));
}

} // namespace

class tst_desktop : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;

private slots:
    // The windows this binary shows itself have the scripted engine.
    void initTestCase() { FakeEngine::install(); }

    // Every box that the start-up shows comes over the splash screen, uncovered and with the
    // keyboard focus; Enter closes it, and the main window follows.
    void startUpBoxIsSeenAndAnswered_data()
    {
        QTest::addColumn<QByteArray>("startSite");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<bool>("whileSplash");
        QTest::newRow("start file missing") << kNoFile << QStringLiteral("Achtung") << true;
        QTest::newRow("start file empty") << QByteArray() << QStringLiteral("Achtung") << true;
        QTest::newRow("first page fails")
            << QStringLiteral("http://127.0.0.1:%1/\r\n").arg(closedPort()).toLatin1() << QStringLiteral("Fehler") << false;
    }

    void startUpBoxIsSeenAndAnswered()
    {
        ZARVO_REQUIRE_DESKTOP();
        QFETCH(QByteArray, startSite);
        QFETCH(QString, boxTitle);
        QFETCH(bool, whileSplash);
        QTemporaryDir cwd;
        if (startSite != kNoFile)
            TestEnv::writeFile(cwd.filePath(QStringLiteral("StartSite.brw")), startSite);
        RunningProgram program(cwd.path(), home.path());
        Desktop &d = desktop();

        xcb_window_t box = 0;
        QVERIFY2(d.waitFor([&] { return (box = d.findWindow(program.pid(), boxTitle)) && d.isViewable(box); }, 90000),
                 "the box never came up");
        // The window manager stacks and focuses a new window right after it maps it.
        const bool seen = d.waitFor([&] { return d.windowsCovering(box).isEmpty() && d.hasFocus(box); }, 15000);
        const QImage screen = d.screenshot();
        screen.save(screenshotPath(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY2(d.windowsCovering(box).isEmpty(), qPrintable(QStringLiteral("covered by ") + describe(d.windowsCovering(box))));
        QVERIFY2(seen, qPrintable(QStringLiteral("keyboard focus on 0x%1").arg(d.inputFocus(), 0, 16)));
        if (whileSplash) {
            const xcb_window_t splash = d.findWindowOfType(program.pid(), QStringLiteral("_NET_WM_WINDOW_TYPE_SPLASH"));
            QVERIFY2(splash && d.isViewable(splash), "the box comes while the splash screen is up");
            QVERIFY(d.frameGeometry(box).intersects(d.frameGeometry(splash)));
        }

        QVERIFY(d.key(QStringLiteral("Return")));
        QVERIFY2(d.waitFor([&] { return !d.isViewable(box); }, 30000), "Enter did not close the box");
        xcb_window_t main = 0;
        QVERIFY2(d.waitFor([&] { return (main = d.findWindow(program.pid(), QStringLiteral("ZARVOBrowser"))) && d.isViewable(main); },
                           60000),
                 "the main window did not come");
        const xcb_window_t splash = d.findWindowOfType(program.pid(), QStringLiteral("_NET_WM_WINDOW_TYPE_SPLASH"));
        QVERIFY(!splash || !d.isViewable(splash));
    }

    // The splash screen stands complete on the screen, texts and picture, before the start-up
    // builds the main window behind it (which takes a while with the real engine).
    void splashIsCompleteBeforeTheMainWindowIsBuilt()
    {
        ZARVO_REQUIRE_DESKTOP();
        TestEnv env;
        RecordingUi ui;
        ui.fakeClock = 0;
        env.writeStartSite("x\r\n");
        QImage onScreen, drawn;
        test::runtime().setWebEngineFactory([&](QWidget *parent) -> WebEngine * {
            if (frmSplash *splash = forms::sharedIfLoaded<frmSplash>(test::runtime()); splash && drawn.isNull()) {
                // Asked for the engine, the main window is being built: what does the screen show?
                drawn = splash->grab().toImage().convertToFormat(QImage::Format_RGB32);
                onScreen = desktop().screenshot(QRect(splash->mapToGlobal(QPoint(0, 0)), splash->size()));
            }
            return new FakeEngine(parent);
        });
        Module1::Main(test::runtime(), test::disk(), test::opener());
        FakeEngine::install();
        QVERIFY(!drawn.isNull());
        onScreen.save(screenshotPath(QStringLiteral("splash-before-main-window")));
        QCOMPARE(onScreen.size(), drawn.size());
        qsizetype same = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                same += (onScreen.pixel(x, y) & 0xffffff) == (drawn.pixel(x, y) & 0xffffff);
        const double share = double(same) / double(drawn.width() * drawn.height());
        QVERIFY2(share > 0.99, qPrintable(QStringLiteral("%1 % of the splash screen on the screen").arg(share * 100)));
    }

    // The main window's frame sits in the screen's top-left corner, its client area 45 and 615
    // twips from the screen's edges.
    void mainWindowFrameInTheCorner()
    {
        ZARVO_REQUIRE_DESKTOP();
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
        Module1::setMainWindow(w);
        w->Load();
        w->Show();
        Desktop &d = desktop();
        xcb_window_t window = 0;
        QVERIFY(d.waitFor([&] {
            return (window = d.findWindow(QCoreApplication::applicationPid(), QStringLiteral("ZARVOBrowser")))
                && d.isViewable(window) && d.cardinals(window, "_NET_FRAME_EXTENTS").size() == 4;
        }, 30000));
        const QRect inner = d.geometry(window);
        const QPoint client = inner.topLeft() + w->client()->mapTo(w, QPoint(0, 0));
        QCOMPARE(client, QPoint(twips::px(45), twips::px(615)));
        const QRect frame = d.frameGeometry(window);
        qInfo() << "frame" << frame << "client area at" << client << "frame extents" << d.cardinals(window, "_NET_FRAME_EXTENTS");
        QVERIFY2(frame.left() >= 0 && frame.top() >= 0 && frame.left() <= 3 && frame.top() <= 3,
                 qPrintable(QStringLiteral("frame at %1, %2").arg(frame.left()).arg(frame.top())));
    }

    // The secondary window's caption is what its title bar shows: nothing at start and for a
    // page without a title, never the application's name.
    void secondaryWindowTitleBar_data()
    {
        QTest::addColumn<QStringList>("pageTitles"); // one finished download each
        QTest::addColumn<QString>("titleBar");
        QTest::newRow("no caption at start") << QStringList() << QString();
        QTest::newRow("page without a title") << QStringList{QString()} << QString();
        QTest::newRow("page with a title") << QStringList{QStringLiteral("Seite über Äpfel")} << QStringLiteral("Seite über Äpfel");
        QTest::newRow("a page without a title after one with")
            << QStringList{QStringLiteral("Erste Seite"), QString()} << QString();
    }

    void secondaryWindowTitleBar()
    {
        ZARVO_REQUIRE_DESKTOP();
        QFETCH(QStringList, pageTitles);
        QFETCH(QString, titleBar);
        TestEnv env;
        RecordingUi ui;
        auto *w = new frmBrowser(test::runtime());
        w->Show();
        auto *engine = static_cast<FakeEngine *>(w->brwWebBrowser);
        for (const QString &title : pageTitles) {
            engine->locationName = title;
            engine->raiseLoadFinished();
        }
        QCOMPARE(w->windowTitle(), titleBar);
        Desktop &d = desktop();
        const auto window = static_cast<xcb_window_t>(w->windowHandle()->winId());
        QVERIFY(d.waitFor([&] { return d.isViewable(window); }, 30000));
        QCoreApplication::processEvents();
        const QByteArray expected = titleBar.toUtf8();
        QCOMPARE(d.property(window, "_NET_WM_NAME").value_or("<none>"), expected);
        QCOMPARE(d.property(window, "WM_NAME").value_or("<none>"), titleBar.toLatin1());
        // What the window manager makes of it is its own affair: openbox draws a window without a
        // name as "Unnamed Window".
        qInfo() << "the window manager shows" << d.property(window, "_NET_WM_VISIBLE_NAME").value_or("<nothing of its own>");
    }
};

ZARVO_DESKTOP_TEST_MAIN(tst_desktop)
#include "tst_desktop.moc"
