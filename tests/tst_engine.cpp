// The engine over Qt WebEngine against pages served from 127.0.0.1.

#include "qtengine/compositing.h"
#include "core/failure.h"
#include "qtengine/qtwebengine.h"
#include "support/httpserver.h"
#include "support/pageinput.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <csignal>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <optional>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// Turns the engine's signals into one list of strings, so a test can check the order across
// different signals and search by prefix. It hears only what is raised after its construction, so
// it has to exist before Navigate is called. Tests declare it after the engine, so it is destroyed
// first and its connections go with it.
struct Recorder : QObject
{
    QStringList events;
    explicit Recorder(WebEngine *e)
    {
        connect(e, &WebEngine::loadStarted, this, [this] { events << QStringLiteral("loadStarted"); });
        connect(e, &WebEngine::loadFinished, this, [this] { events << QStringLiteral("loadFinished"); });
        connect(e, &WebEngine::ProgressChange, this, [this](int p, int m) { events << QStringLiteral("Progress:%1/%2").arg(p).arg(m); });
        connect(e, &WebEngine::DocumentComplete, this, [this](const QString &u) { events << QStringLiteral("DocumentComplete:") + u; });
        connect(e, &WebEngine::NavigateError, this, [this](const QString &u, int c) { events << QStringLiteral("NavigateError:%1:").arg(c) + u; });
    }
    // Matches the start of an entry only, so "DocumentComplete:" finds a finished document
    // whatever its address, while a longer prefix with the address pins down one result. An empty
    // list gives false, which makes it usable as a polling condition.
    bool has(const QString &prefix) const
    {
        for (const auto &e : events)
            if (e.startsWith(prefix))
                return true;
        return false;
    }
};

QString runJs(QtWebEngine &engine, const QString &script)
{
    return test::runJs(engine.page(), script);
}

} // namespace

// Drives real engines against one local server. The usual path is: create a host widget, then the
// engine, then a Recorder; call Navigate; let the event loop run until an expected entry or title
// appears; then compare state. Loads finish asynchronously, so results are polled with a timeout,
// and checks placed directly after a call test what must hold before the event loop runs again.
class tst_engine : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions, so its list of requests grows over the whole run. A test that
    // counts requests has to compare with a count taken beforehand, not with a fixed number.
    HttpServer server;
    // Held as an optional so that init can build a new one and cleanup can destroy it. Qt Test
    // calls both around each data row too, so recorded events, queued answers and the stop setting
    // do not leak from one row into the next.
    std::optional<RecordingUi> ui; // a fresh one for each test function

private slots:
    void init() { ui.emplace(); }
    // Runs after the test function has returned, so the engine that was local to it is gone before
    // the recording interface is destroyed.
    void cleanup() { ui.reset(); }

    // Qt Test runs this once, before the data functions of the tests, which is why those may
    // already ask the server for its port and addresses.
    void initTestCase()
    {
        server.page(QStringLiteral("/page"), "<html><head><title>Seite Eins</title></head><body>Hallo</body></html>");
        // The WWW-Authenticate header is what makes a browser engine ask for a name and password;
        // a bare 401 would simply be shown as an answer.
        server.route(QStringLiteral("/geschuetzt"),
                     {401, "text/plain", "nein", {{"WWW-Authenticate", "Basic realm=\"Bereich\""}}});
        // Asks for a login 30 times in a row, as fast as the answers come.
        server.page(QStringLiteral("/anmeldungen"),
                    "<html><head><title>Anmeldungen</title></head><body><script>"
                    "(async () => { let n = 0; while (n < 30) { n++; try { await fetch('/geschuetzt'); } catch (e) {} }"
                    " document.title = 'fertig:' + n; })();</script></body></html>");
        // Holds both kinds of popup: five window.open calls from a timer, which no user action
        // stands behind, and a link with target _blank. The link is a block of 400 by 200 pixels
        // at the top of the page so that a click at (50, 50) surely hits it.
        server.page(QStringLiteral("/popups"),
                    "<html><head><title>Popups</title></head><body>"
                    "<a id=l href='/page' target='_blank' style='display:block;width:400px;height:200px'>neu</a>"
                    "<script>setTimeout(function(){ for (var i=0;i<5;i++) window.open('/page'); }, 10);</script>"
                    "</body></html>");
        // The dialogs block the script, so they come strictly in the order alert, confirm, prompt.
        // The call to a function that does not exist then raises the script error. As c is
        // declared with var at the top level it is global, and the error handler can put the
        // answer of confirm into the title.
        server.page(QStringLiteral("/dialogs"),
                    "<html><head><title>Dialoge</title></head><body><script>"
                    // Once the script error has gone to the engine, the title says so (the
                    // title's message follows the error's on the same way to the engine).
                    "window.onerror = function () { setTimeout(function () { document.title = 'nach Fehler:' + c; }, 0); };"
                    "alert('<b>Hallo</b>'); var c = confirm('Sicher?'); prompt('Name?', 'x');"
                    "document.title = 'fertig:' + c; undefinedFunction();"
                    "</script></body></html>");
        // The attachment header makes the engine download the answer instead of showing it. The
        // download test waits for exactly these 5000 bytes.
        server.route(QStringLiteral("/file.bin"), {200, "application/octet-stream", QByteArray(5000, 'x'),
                                                   {{"Content-Disposition", "attachment; filename=\"file.bin\""}}});
    }

    // Composing through OpenGL pays off on a graphics chip only: where the processor draws
    // OpenGL itself, or there is none, pages are composed in memory.
    void compositingFollowsTheRenderer_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("Mesa llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("Mesa softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("old swrast") << QByteArray("Software Rasterizer") << true;
        QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
        QTest::newRow("no OpenGL") << QByteArray() << true;
        QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        // This name contains "LLVM" although a graphics chip does the drawing, so a search for
        // that word alone would wrongly choose software. It has to be told apart from the llvmpipe
        // row, which carries the same word.
        QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)") << false;
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
        QTest::newRow("virgl") << QByteArray("virgl (Intel(R) Iris(R) Xe Graphics)") << false;
    }
    // The renderer's name is passed in as an argument, so the rows give the same result on a
    // machine with or without a graphics chip.
    void compositingFollowsTheRenderer()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(zarvo::compositing::modeFor(renderer),
                 software ? zarvo::compositing::Mode::Software : zarvo::compositing::Mode::Graphics);
    }

    // Sets the variable before asking for the mode, since the choice has to give way to a value
    // that is already there.
    void aSceneGraphChosenByTheUserIsLeftAlone()
    {
        const QByteArray before = qgetenv("QT_QUICK_BACKEND");
        qputenv("QT_QUICK_BACKEND", "opengl");
        const auto mode = zarvo::compositing::choose();
        // The environment is put back before the comparison, because a failing QCOMPARE returns
        // from the function at once and would leave the variable set for the tests after it. An
        // unset variable reads as empty, so an empty value is restored by unsetting it.
        if (before.isEmpty())
            qunsetenv("QT_QUICK_BACKEND");
        else
            qputenv("QT_QUICK_BACKEND", before);
        QCOMPARE(mode, zarvo::compositing::Mode::AsConfigured);
    }

    void pageLoadRaisesEventsInOrder()
    {
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        host.resize(800, 600);
        engine.widget()->resize(800, 600);
        host.show();
        engine.Navigate(server.url(QStringLiteral("/page")));
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("DocumentComplete:")), 20000);
        // Nothing may be reported ahead of loadStarted, not even progress. The Recorder was
        // connected before Navigate, so an earlier signal would be in the list.
        QCOMPARE(rec.events.first(), QStringLiteral("loadStarted"));
        QVERIFY(rec.has(QStringLiteral("Progress:")));
        QVERIFY(rec.events.indexOf(QStringLiteral("loadFinished")) < rec.events.size() - 1);
        QCOMPARE(engine.LocationURL(), server.url(QStringLiteral("/page")));
        QCOMPARE(engine.LocationName(), QStringLiteral("Seite Eins"));
        QVERIFY(!engine.Busy());
        // The first page of a new engine has nothing before it, and going back then has to throw a
        // Failure rather than do nothing silently.
        QVERIFY_THROWS_EXCEPTION(Failure, engine.GoBack());
    }

    // An HTTP error is reported with its status, so 404 is compared exactly. For a connection that
    // fails only the sign is checked: the code has to be negative, and the 0 in that row's code
    // column is not used.
    void failuresRaiseNavigateError_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<int>("code");
        QTest::newRow("404") << server.url(QStringLiteral("/missing")) << false << 404;
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:9/") << true << 0;
    }

    void failuresRaiseNavigateError()
    {
        QFETCH(QString, address);
        QFETCH(bool, negative);
        QFETCH(int, code);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        engine.Navigate(address);
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("NavigateError:")), 20000);
        const QString line = rec.events.filter(QStringLiteral("NavigateError:")).first();
        const int reported = line.section(QLatin1Char(':'), 1, 1).toInt();
        if (negative)
            QVERIFY2(reported < 0, qPrintable(line));
        else
            QCOMPARE(reported, code);
        // A failed load is reported as a failure only; a window must not be told as well that the
        // document is complete.
        QVERIFY(!rec.has(QStringLiteral("DocumentComplete:")));
    }

    // The expected text includes the address, so these rows also require that it comes back as it
    // was typed, even the three blanks. The empty address is the exception: it is no error but
    // completes as about:blank.
    void addressesTheEngineCannotLoadAreReported_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("words with a blank") << QStringLiteral("zwei Wörter") << QStringLiteral("NavigateError:-300:zwei Wörter");
        QTest::newRow("scheme only") << QStringLiteral("http://") << QStringLiteral("NavigateError:-300:http://");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("NavigateError:-300:   ");
        QTest::newRow("empty: a blank page") << QString() << QStringLiteral("DocumentComplete:about:blank");
    }

    void addressesTheEngineCannotLoadAreReported()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        engine.Navigate(address);
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(expected), 20000);
    }

    void hostNamesWithoutSchemeAreCompletedAsABrowserDoes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("loaded");
        const QString port = QString::number(server.port());
        QTest::newRow("address and port") << QStringLiteral("127.0.0.1:%1/page").arg(port)
                                          << QStringLiteral("http://127.0.0.1:%1/page").arg(port);
        QTest::newRow("host name and port") << QStringLiteral("localhost:%1/page").arg(port)
                                            << QStringLiteral("http://localhost:%1/page").arg(port);
    }

    void hostNamesWithoutSchemeAreCompletedAsABrowserDoes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, loaded);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        engine.Navigate(typed);
        // Waits for either outcome, so that a failed load ends the wait at once and the next check
        // can print the recorded events instead of a bare timeout.
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("DocumentComplete:")) || rec.has(QStringLiteral("NavigateError:")), 20000);
        QVERIFY2(!rec.has(QStringLiteral("NavigateError:")), qPrintable(rec.events.join(QLatin1Char(' '))));
        QCOMPARE(engine.LocationURL(), loaded);
        QCOMPARE(engine.LocationName(), QStringLiteral("Seite Eins"));
    }

    void anUnknownHostWithoutSchemeFailsAtTheEngine()
    {
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        engine.Navigate(QStringLiteral("www.example.invalid"));
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("NavigateError:")), 30000);
        const QString line = rec.events.filter(QStringLiteral("NavigateError:")).first();
        QVERIFY2(line.section(QLatin1Char(':'), 1, 1).toInt() < 0, qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("NavigateError:-300:")), qPrintable(line));
        QVERIFY2(line.contains(QLatin1String("http://www.example.invalid")), qPrintable(line));
    }

    // The three ways to go on differ in what the engine does: a new request, a jump within the
    // loaded page, and a page given in the address itself. Busy has to rise and fall for each of
    // them.
    void busyFromTheMomentALoadIsAskedFor_data()
    {
        QTest::addColumn<QString>("then"); // what follows the first page
        QTest::newRow("a page") << QStringLiteral("/page?2");
        QTest::newRow("a part of the same page") << QStringLiteral("/page#teil");
        QTest::newRow("inline page") << QStringLiteral("about:<title>x</title>");
    }

    void busyFromTheMomentALoadIsAskedFor()
    {
        QFETCH(QString, then);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        QVERIFY(!engine.Busy());
        engine.Navigate(server.url(QStringLiteral("/page")));
        // Checked without a turn of the event loop in between, so Navigate itself has to set the
        // busy state; waiting for the engine's loadStarted would be too late.
        QVERIFY(engine.Busy());
        QTRY_VERIFY_WITH_TIMEOUT(!engine.Busy(), 20000);
        // The window hears of the finished document in an event of its own, right after.
        QTRY_VERIFY(rec.has(QStringLiteral("DocumentComplete:")));
        // Entries that start with a slash are paths on the test server; others, such as the inline
        // page, are complete addresses and go to the engine as they are.
        engine.Navigate(then.startsWith(QLatin1Char('/')) ? server.url(then) : then);
        QVERIFY(engine.Busy());
        // It ends, also when the engine loads nothing new.
        QTRY_VERIFY_WITH_TIMEOUT(!engine.Busy(), 20000);
        engine.Refresh();
        QVERIFY(engine.Busy());
        QTRY_VERIFY_WITH_TIMEOUT(!engine.Busy(), 20000);
    }

    void aWindowThatHandlesNoFailureGetsTheEnginesErrorPage()
    {
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        // No Recorder here: nothing in this test connects to NavigateError, which is the case
        // being tested. The spy's wait counts only a signal that arrives while it waits, so it has
        // to follow Navigate directly.
        QSignalSpy done(&engine, &WebEngine::loadFinished);
        engine.Navigate(QStringLiteral("http://127.0.0.1:9/"));
        QVERIFY(done.wait(20000));
        // Not a blank page: the engine's own page about the failure.
        QTRY_VERIFY_WITH_TIMEOUT(!pageText(engine.page()).trimmed().isEmpty(), 20000);
        QVERIFY(!engine.Busy());
    }

    void aboutFollowedByAnyTextShowsThatText_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain words") << QStringLiteral("about:Hallo") << QStringLiteral("Hallo");
        QTest::newRow("markup") << QStringLiteral("about:<p>Grüße</p>") << QStringLiteral("Grüße");
        QTest::newRow("the engine's own blank page") << QStringLiteral("about:blank") << QString();
        QTest::newRow("the blank page in capitals") << QStringLiteral("ABOUT:BLANK") << QString();
    }

    void aboutFollowedByAnyTextShowsThatText()
    {
        QFETCH(QString, address);
        QFETCH(QString, text);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        engine.Navigate(address);
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("DocumentComplete:")), 20000);
        QCOMPARE(pageText(engine.page()).trimmed(), text);
        // An empty expected text marks the rows for the blank page. There the address is reported
        // as about:blank even when typed in capitals; for inline text it stays as typed, such as
        // "about:Hallo".
        if (!text.isEmpty())
            QCOMPARE(engine.LocationURL(), address);
        else
            QCOMPARE(engine.LocationURL(), QStringLiteral("about:blank"));
    }

    void aboutHtmlShowsThatHtml()
    {
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        // Larger than the engine's 2 MB limit for inline pages.
        const QString filler(3 * 1024 * 1024, QLatin1Char('a'));
        // The filler of 3 * 1024 * 1024 letters sits in an HTML comment, so it makes the address
        // large without adding to the visible text. The address must still be reported in full
        // afterwards.
        const QString address = QStringLiteral("about:<html><head><title>Innen</title></head><body><p id=x>Grüße</p><!--")
            + filler + QStringLiteral("--></body></html>");
        engine.Navigate(address);
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("DocumentComplete:")), 20000);
        QCOMPARE(runJs(engine, QStringLiteral("document.getElementById('x').textContent")), QStringLiteral("Grüße"));
        QCOMPARE(engine.LocationURL(), address);
    }

    // The expected lists follow the order in which the page raises its dialogs. When the user
    // stops further dialogs at the alert, the confirm, the prompt and the script error after it
    // must stay away too.
    void silentGovernsTheEnginesDialogs_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("stopFurther");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("silent: nothing shows") << true << false << QStringList();
        QTest::newRow("not silent: every dialog shows, as plain text")
            << false << false
            << QStringList{QStringLiteral("alert:<b>Hallo</b>"), QStringLiteral("confirm:Sicher?"),
                           QStringLiteral("prompt:Name?"), QStringLiteral("scripterror:")};
        QTest::newRow("the user stops further dialogs of the page")
            << false << true << QStringList{QStringLiteral("alert:<b>Hallo</b>")};
    }

    void silentGovernsTheEnginesDialogs()
    {
        QFETCH(bool, silent);
        QFETCH(bool, stopFurther);
        QFETCH(QStringList, expected);
        // The recording interface is set to say yes, so a confirm that answers false can only mean
        // that the question was not put to the user.
        ui->confirmAnswer = true;
        ui->stopDialogs = stopFurther;
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        engine.setSilent(silent);
        Recorder rec(&engine);
        engine.Navigate(server.url(QStringLiteral("/dialogs")));
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("DocumentComplete:")), 20000);
        // The complete document is not enough: the title with "nach Fehler:" is set by a timer in
        // the page's error handler, and only then has the script error been passed on.
        QTRY_VERIFY_WITH_TIMEOUT(engine.LocationName().startsWith(QLatin1String("nach Fehler:")), 20000);
        QCoreApplication::processEvents(); // the box the engine shows from the event loop
        QStringList seen;
        // The wording of the script error is left out of the comparison; only that it was shown,
        // and at which place in the order, counts.
        for (const QString &e : std::as_const(ui->events))
            seen << (e.startsWith(QLatin1String("scripterror:")) ? QStringLiteral("scripterror:") : e);
        QCOMPARE(seen, expected);
        // A cancelled confirm answers false.
        const bool confirmed = !silent && !stopFurther;
        // With silent and stopFurther both false the yes reaches the page and the title is "nach
        // Fehler:true"; in the two other rows it ends in false.
        QCOMPARE(engine.LocationName(), confirmed ? QStringLiteral("nach Fehler:true") : QStringLiteral("nach Fehler:false"));
    }

    // A page that asks for a login again and again is stopped by the same tick as its other
    // dialogs: one dialog, then none, and the page goes on.
    void aLoginLoopEndsWithTheTick_data()
    {
        QTest::addColumn<bool>("stopFurther");
        QTest::addColumn<int>("logins");
        QTest::newRow("each login cancelled") << false << 30;
        QTest::newRow("no further dialogs ticked") << true << 1;
    }
    // The page counts its attempts itself and sets its title after the thirtieth, whether a login
    // was shown or not. Reaching "fertig:30" in both rows thus shows that suppressed logins do not
    // leave a request hanging, and the recorded logins are then 30 or 1.
    void aLoginLoopEndsWithTheTick()
    {
        QFETCH(bool, stopFurther);
        QFETCH(int, logins);
        ui->stopDialogs = stopFurther;
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        engine.Navigate(server.url(QStringLiteral("/anmeldungen")));
        QTRY_COMPARE_WITH_TIMEOUT(engine.LocationName(), QStringLiteral("fertig:30"), 30000);
        QCOMPARE(ui->events.filter(QStringLiteral("login:")).size(), logins);
    }

    void rendererCrashLeavesTheWindowWithANotice()
    {
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        engine.Navigate(server.url(QStringLiteral("/page")));
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("DocumentComplete:")), 20000);
        const qint64 pid = engine.page()->renderProcessPid();
        // This guards the kill below: a process number of 0 would send the signal to the test's
        // own process group, and -1 to every process it may signal.
        QVERIFY(pid > 0);
        const int requestsBefore = server.requests.count(QStringLiteral("/page"));
        rec.events.clear();
        ::kill(pid_t(pid), SIGKILL);
        // The notice arrives some time after the crash, so the script is run again until it finds
        // the text. The test on document.body covers a moment in which the page has no body yet.
        QTRY_VERIFY_WITH_TIMEOUT(runJs(engine, QStringLiteral("document.body ? document.body.innerText : ''"))
                                     .contains(QStringLiteral("abgestürzt")),
                                 20000);
        zarvo::test::wait(1000);
        // No automatic reload: the page was not asked for again.
        QCOMPARE(server.requests.count(QStringLiteral("/page")), requestsBefore);
    }

    void downloadIsSavedWhereTheUserSays()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("gespeichert.bin"));
        // The answer has to be queued before the load starts, since the save dialog comes up while
        // the event loop runs in the wait below.
        ui->saveAnswers.enqueue(target);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        Recorder rec(&engine);
        engine.Navigate(server.url(QStringLiteral("/file.bin")));
        // A file that does not exist has size 0, so the wait can start before the download has
        // created it and ends once all 5000 bytes are there.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() == 5000, 20000);
        // A load that turns into a download ends without a page, and the window must not hear of
        // that as a failure.
        QVERIFY(!rec.has(QStringLiteral("NavigateError:")));
    }

    void popupsNeedAUserAction()
    {
        QWidget host;
        host.resize(800, 600);
        QtWebEngine engine(test::engineContext(), &host);
        // The view needs a real size and has to be shown, or the click further down would not land
        // on the link.
        engine.widget()->resize(800, 600);
        host.show();
        QList<QtWebEngine *> opened;
        engine.setNewWindowHandler([&]() -> WebEngine * {
            auto *e = new QtWebEngine(test::engineContext(), &host);
            opened.append(e);
            return e;
        });
        Recorder rec(&engine);
        engine.Navigate(server.url(QStringLiteral("/popups")));
        QTRY_VERIFY_WITH_TIMEOUT(rec.has(QStringLiteral("DocumentComplete:")), 20000);
        // The page's timer fires after 10 milliseconds; the second of waiting gives its five calls
        // time to open a window if they were going to.
        zarvo::test::wait(1000);
        QCOMPARE(opened.size(), 0); // the timer's window.open calls are refused

        // A click on the link is a user action.
        QVERIFY(clickPage(engine.view(), QPoint(50, 50), [&] { return !opened.isEmpty(); }));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(opened.first()->LocationURL(), server.url(QStringLiteral("/page")), 20000);
        // The count has just reached 1 and would also pass through 1 on the way to 2, so the test
        // waits a little and looks again to rule out a second window for the same click.
        zarvo::test::wait(500);
        QCOMPARE(opened.size(), 1);
        // The handler hands out engines that this list keeps track of; they are deleted here while
        // the host widget and the opening engine still exist.
        qDeleteAll(opened);
    }
};

ZARVO_TEST_MAIN(tst_engine)
#include "tst_engine.moc"
