// A page on the whole screen in both browser windows, on the real engine: a click in the page
// asks for it, the page covers the screen with the hint over it, and Esc or the page itself
// brings it back. The window under it keeps its place, size, size lock and stacking, and the
// geometry it saves is its own, also when it closes or the program ends meanwhile.

#include "app/application.h"
#include "browser/frmMain.h"
#include "forms/ui.h"
#include "qtengine/fullscreen.h"
#include "qtengine/qtwebengine.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/httpserver.h"
#include "support/mainwindow.h"
#include "support/pageinput.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/savedgeometry.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <csignal>
#include <optional>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

enum class Kind { Main, Secondary };

// What the user sees of a window: where it is, how large, whether it can be resized.
struct Placement
{
    QRect frame;
    QRect geometry;
    QSize minimum;
    QSize maximum;
    bool operator==(const Placement &) const = default;
};

Placement placementOf(const QWidget *w)
{
    return {w->frameGeometry(), w->geometry(), w->minimumSize(), w->maximumSize()};
}

char *toString(const Placement &p)
{
    return qstrdup(QStringLiteral("frame %1,%2 %3x%4, min %5x%6, max %7x%8")
                       .arg(p.frame.x())
                       .arg(p.frame.y())
                       .arg(p.frame.width())
                       .arg(p.frame.height())
                       .arg(p.minimum.width())
                       .arg(p.minimum.height())
                       .arg(p.maximum.width())
                       .arg(p.maximum.height())
                       .toUtf8()
                       .constData());
}

const QPoint kInFilm(200, 150);

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_fullscreen_engine : public QObject
{
    Q_OBJECT

    HttpServer server;
    std::optional<RecordingUi> ui;
    std::optional<TestEnv> env;
    int programEnds = 0;

    // The window of the row's kind, showing the film page, active.
    Form *open(Kind kind)
    {
        Form *window = nullptr;
        if (kind == Kind::Main) {
            env->writeStartSite(server.url(QStringLiteral("/film")).toLatin1() + "\r\n");
            frmMain *w = loadStartupWindow();
            w->Show();
            window = w;
        } else {
            auto *w = new frmBrowser(test::runtime());
            w->StartingAddress = server.url(QStringLiteral("/film"));
            w->Show();
            window = w;
        }
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the window did not become active");
        if (!zarvo::test::waitFor([&] { return engineOf(window)->page()->title() == QLatin1String("Film"); }, 20000))
            qWarning("the page did not load");
        return window;
    }

    static QtWebEngine *engineOf(Form *window)
    {
        if (auto *main = qobject_cast<frmMain *>(window))
            return test::engineOf<QtWebEngine>(main);
        return test::engineOf<QtWebEngine>(static_cast<frmBrowser *>(window));
    }

    // A click in the film asks for the whole screen.
    static bool enterFullScreen(QtWebEngine *engine)
    {
        return clickPage(engine->view(), kInFilm, [engine] { return engine->isFullScreen(); });
    }

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/film"),
                    "<html><head><title>Film</title><style>html, body { margin: 0; height: 100%; }</style></head>"
                    "<body><div id=film style='width: 100%; height: 100%; background: #036'>Film</div><script>"
                    "document.addEventListener('click', () => document.getElementById('film').requestFullscreen());"
                    "</script></body></html>");
    }

    void init()
    {
        ui.emplace();
        env.emplace();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, env->configDir());
        seedStore();
        programEnds = 0;
        test::runtime().setOnEmpty([this] { ++programEnds; });
    }

    void cleanup()
    {
        TestEnv::closeAllWindows();
        test::runtime().ui.endDialogs(false);
        test::runtime().resumeSession();
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            ::signal(sig, SIG_DFL);
        test::runtime().setOnEmpty({});
        env.reset();
        ui.reset();
    }

    // The page goes onto the whole screen with the hint over it and comes back, by Esc or by
    // itself; the window under it is where it was, as large, as fixed, active again, and
    // has saved nothing.
    void aPageOnTheWholeScreenComesBack_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("main window, Esc") << Kind::Main << true;
        QTest::newRow("main window, the page") << Kind::Main << false;
        QTest::newRow("secondary window, Esc") << Kind::Secondary << true;
        QTest::newRow("secondary window, the page") << Kind::Secondary << false;
    }

    void aPageOnTheWholeScreenComesBack()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, byEsc);
        Form *window = open(kind);
        QtWebEngine *engine = engineOf(window);
        QWebEnginePage *page = engine->page();
        const Placement before = placementOf(window);
        QSignalSpy changes(engine, &WebEngine::fullScreenChanged);

        QVERIFY(enterFullScreen(engine));
        const QPointer<QWidget> full = engine->fullScreenWidget();
        QVERIFY(full);
        QVERIFY(full->isFullScreen());
        QCOMPARE(full->geometry(), window->screen()->geometry());
        QCOMPARE(QWebEngineView::forPage(page)->window(), full.data());
        // The film fills the screen, and the hint stands over it.
        QTRY_COMPARE_WITH_TIMEOUT(runJs(page, QStringLiteral("document.fullscreenElement && document.fullscreenElement.id")),
                                  QStringLiteral("film"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(runJs(page, QStringLiteral("window.innerWidth + 'x' + window.innerHeight")),
                                  QStringLiteral("%1x%2").arg(full->width()).arg(full->height()), 20000);
        auto *hint = full->findChild<QLabel *>(QStringLiteral("fullScreenHint"));
        QVERIFY(hint);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Vollbild – zum Beenden Esc drücken"));
        QVERIFY(full->rect().contains(hint->geometry()));
        QCOMPARE(full->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).constLast(), hint); // on top
        QCOMPARE(placementOf(window), before);
        QVERIFY(window->isVisible());

        if (byEsc) {
            QVERIFY(QTest::qWaitForWindowActive(full));
            QTest::keyClick(full->focusWidget() ? full->focusWidget() : full.data(), Qt::Key_Escape);
        } else {
            runJs(page, QStringLiteral("document.exitFullscreen(); 1"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isFullScreen(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!full, 20000);
        QCOMPARE(engine->view()->page(), page);
        QTRY_COMPARE_WITH_TIMEOUT(runJs(page, QStringLiteral("String(document.fullscreenElement)")), QStringLiteral("null"),
                                  20000);
        QTRY_COMPARE_WITH_TIMEOUT(runJs(page, QStringLiteral("window.innerWidth")),
                                  QString::number(engine->view()->width()), 20000);
        QCOMPARE(placementOf(window), before);
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
        QCOMPARE(storedValues(), kEarlierGeometry);
        QCOMPARE(ui->events, QStringList());
    }

    // The hint goes after a few seconds; the page stays on the whole screen.
    void theHintGoesAfterAFewSeconds()
    {
        Form *window = open(Kind::Main);
        QtWebEngine *engine = engineOf(window);
        QVERIFY(enterFullScreen(engine));
        auto *hint = engine->fullScreenWidget()->findChild<QLabel *>(QStringLiteral("fullScreenHint"));
        QVERIFY(hint && hint->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), EngineFullScreen::kHintMs + 10000);
        QVERIFY(engine->isFullScreen());
        QVERIFY(engine->fullScreenWidget()->isVisible());
    }

    // A window that closes while its page is on the whole screen takes the page back and
    // closes cleanly; the main window saves the place it has under the page, also when the
    // program ends by a stop request.
    void closingWhileOnTheWholeScreen_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("how");
        QTest::newRow("main window, Beenden") << Kind::Main << "Beenden";
        QTest::newRow("main window, close box") << Kind::Main << "close box";
        QTest::newRow("main window, stop request") << Kind::Main << "SIGTERM";
        QTest::newRow("secondary window, close box") << Kind::Secondary << "close box";
    }

    void closingWhileOnTheWholeScreen()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, how);
        Form *window = open(kind);
        const QPointer<QtWebEngine> engine = engineOf(window);
        const QStringList geometry = geometryText(window);
        QVERIFY(enterFullScreen(engine));
        const QPointer<QWidget> full = engine->fullScreenWidget();
        QVERIFY(full && full->isVisible());

        if (how == QLatin1String("Beenden")) {
            static_cast<frmMain *>(window)->mnuFileExit->trigger();
        } else if (how == QLatin1String("close box")) {
            QVERIFY(window->close());
        } else {
            application::closeWindowsOnTermination(test::runtime());
            ::kill(::getpid(), SIGTERM);
        }
        QTRY_COMPARE_WITH_TIMEOUT(WindowList::Count(test::runtime()), 0, 20000);
        QVERIFY(!full || !full->isVisible());
        QCOMPARE(programEnds, 1);
        QCOMPARE(storedValues(), kind == Kind::Main ? geometry : kEarlierGeometry);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!engine);
        QVERIFY(!full);
    }
};

ZARVO_TEST_MAIN(tst_fullscreen_engine)
#include "tst_fullscreen_engine.moc"
