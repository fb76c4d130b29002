// A site's questions for permissions on the real engine, in both browser windows: what the page
// gets for each request and each way the question ends (the user allows or refuses it, Esc, the
// window closes, the page navigates away, the window is silent); answers kept across a new
// start and removed in "Website-Berechtigungen…".

#include "app/module1.h"
#include "browser/frmMain.h"
#include "chrome/permissionsdialog.h"
#include "engine/sitepermissions.h"
#include "forms/controls.h"
#include "qtengine/enginecontext.h"
#include "qtengine/enginepage.h"
#include "qtengine/pagepermissions.h"
#include "chrome/sitequestions.h"
#include "qtengine/qtwebengine.h"
#include "secondary/frmBrowser.h"
#include "support/httpserver.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// The page asks with ask(kind); window.result holds what it got once the request settled.
const QByteArray kAskPage = R"(<html><head><title>Fragen</title></head><body style="height:2000px">
<script>
window.result = '';
function done(r) { window.result = r; }
function fail(e) { done('Fehler:' + (e && e.name !== undefined ? e.name : e)); }
function ask(kind) {
  window.result = 'wartet';
  const media = c => navigator.mediaDevices.getUserMedia(c)
      .then(s => { s.getTracks().forEach(t => t.stop()); done('Strom'); }, fail);
  const screen = c => navigator.mediaDevices.getDisplayMedia(c)
      .then(s => { s.getTracks().forEach(t => t.stop()); done('Strom'); }, fail);
  switch (kind) {
  case 'notifications': Notification.requestPermission().then(done, fail); break;
  case 'location': navigator.geolocation.getCurrentPosition(p => done('Standort'),
      e => done('Fehler:' + e.code), {timeout: 60000}); break;
  case 'microphone': media({audio: true}); break;
  case 'camera': media({video: true}); break;
  case 'camera+microphone': media({audio: true, video: true}); break;
  case 'screen': screen({video: true}); break;
  case 'screen+sound': screen({video: true, audio: true}); break;
  case 'mouselock':
    document.onpointerlockchange = () => { if (document.pointerLockElement) { done('gesperrt'); document.exitPointerLock(); } };
    document.onpointerlockerror = () => done('Fehler:pointerlockerror');
    document.body.requestPointerLock(); break;
  }
  return 1;
}
</script>Fragen</body></html>)";

QtWebEngine *qtEngine(WebEngine *engine)
{
    return static_cast<QtWebEngine *>(engine);
}

QtEnginePage *pageOf(WebEngine *engine)
{
    return static_cast<QtEnginePage *>(qtEngine(engine)->page());
}

// A browser window of either kind on the page at address, not silent.
struct Opened
{
    QPointer<Form> window;
    WebEngine *engine = nullptr;
};

Opened open(bool mainWindow, const QString &address, TestEnv &env)
{
    Opened o;
    if (mainWindow) {
        env.writeStartSite(address.toLatin1() + "\r\n");
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
        Module1::setMainWindow(w);
        w->Load();
        // Before the load's first event, which makes the engine as silent as the box says.
        w->Check1->setChecked(false);
        w->Show();
        o = {w, w->WebBrowser1};
    } else {
        auto *w = new frmBrowser(test::runtime());
        w->StartingAddress = address;
        w->Show();
        o = {w, w->brwWebBrowser};
    }
    return o;
}

bool loaded(WebEngine *engine)
{
    return pageOf(engine)->title() == QLatin1String("Fragen") && !engine->Busy();
}

QString result(WebEngine *engine)
{
    return runJs(pageOf(engine), QStringLiteral("window.result"));
}

SiteQuestions *questionsOf(WebEngine *engine)
{
    return engine->widget()->window()->findChild<SiteQuestions *>();
}

QuestionBar *barOf(WebEngine *engine)
{
    return questionsOf(engine)->bar();
}

QString shownQuestion(WebEngine *engine)
{
    return questionsOf(engine)->shownQuestion();
}

// The user answers once the bar takes a click.
bool answer(WebEngine *engine, bool allow)
{
    QuestionBar *bar = barOf(engine);
    if (!bar || !zarvo::test::waitFor([&] { return bar->isArmed(); }, 5000))
        return false;
    (allow ? bar->allowButton() : bar->denyButton())->click();
    return true;
}

// The page asks as the user clicks into it (sharing the screen and locking the pointer need
// the user's action). A page that has just loaded may not take a click yet: the click is
// repeated until the page has asked, never after.
bool askByClick(WebEngine *engine, const QString &kind)
{
    QtEnginePage *page = pageOf(engine);
    runJs(page, QStringLiteral("window.next = '%1';"
                               "document.onmousedown = () => { if (window.next) { const k = next; next = ''; ask(k); } }; 1")
                    .arg(kind));
    if (!zarvo::test::waitFor([&] { return qtEngine(engine)->view()->focusProxy() != nullptr; }, 20000))
        return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QTest::mouseClick(qtEngine(engine)->view()->focusProxy(), Qt::LeftButton, {}, QPoint(100, 300));
        if (zarvo::test::waitFor([&] { return !result(engine).isEmpty(); }, 2000))
            return true;
    }
    return false;
}

void forgetEverything()
{
    SitePermissions &answers = test::engineContext().sitePermissions();
    answers.revoke(answers.entries());
}

} // namespace

class tst_permissions_engine : public QObject
{
    Q_OBJECT

    HttpServer server;
    QString site; // "127.0.0.1:<port>", as the questions name it

private slots:
    void initTestCase()
    {
        // Cameras and microphones that the engine makes up, on a machine that may have none;
        // mediaWithoutDevices runs with none.
        if (qEnvironmentVariableIsEmpty("ZARVO_TEST_NO_FAKE_MEDIA"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                    qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream");
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/fragen"), kAskPage);
        server.page(QStringLiteral("/anderes"), "<html><head><title>Anderes</title></head><body>Anderes</body></html>");
        HttpServer::Response held;
        held.hold = true;
        server.route(QStringLiteral("/haengt"), held);
        site = QStringLiteral("127.0.0.1:%1").arg(server.port());
        // A page that embeds a frame of another site (localhost is not 127.0.0.1), which asks
        // for the camera as it loads and tells the page what it got.
        server.page(QStringLiteral("/mit-rahmen"),
                    QStringLiteral("<html><head><title>Fragen</title></head><body><script>window.result = 'wartet';"
                                   "window.onmessage = e => { window.result = e.data; };</script>"
                                   "<iframe allow=\"camera\" src=\"http://localhost:%1/rahmen\"></iframe></body></html>")
                        .arg(server.port())
                        .toUtf8());
        server.page(QStringLiteral("/rahmen"),
                    "<html><body>Rahmen<script>navigator.mediaDevices.getUserMedia({video: true}).then("
                    "s => { s.getTracks().forEach(t => t.stop()); parent.postMessage('Strom', '*'); },"
                    "e => parent.postMessage('Fehler:' + e.name, '*'));</script></body></html>");
    }
    void init() { forgetEverything(); }
    void cleanup()
    {
        TestEnv::closeAllWindows();
        forgetEverything();
    }

    // Each request with each way its question ends: the page's request settles with what the
    // page should get, and only the user's own answer is kept.
    // Where the machine has nothing to give, the page gets its error at once and no question:
    // a location without a source (Qt Positioning has none that works), a camera or a
    // microphone on a machine without one (the engine finds no device before it would ask).
    void nothingToGive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("media"); // runs only where the machine has no media devices
        QTest::newRow("location") << "location" << "Fehler:1" << false;
        QTest::newRow("microphone") << "microphone" << "Fehler:NotFoundError" << true;
        QTest::newRow("camera") << "camera" << "Fehler:NotFoundError" << true;
        QTest::newRow("camera+microphone") << "camera+microphone" << "Fehler:NotFoundError" << true;
    }
    void nothingToGive()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QFETCH(bool, media);
        if (media && qEnvironmentVariableIsEmpty("ZARVO_TEST_NO_FAKE_MEDIA"))
            QSKIP("the engine makes up media devices in this run");
        if (!media && !pagepermissions::unavailable(QWebEnginePage::Geolocation))
            QSKIP("this machine has a working location source");
        TestEnv env;
        RecordingUi ui;
        Opened o = open(true, server.url(QStringLiteral("/fragen")), env);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine), 20000);
        QSignalSpy answered(pageOf(o.engine), &QtEnginePage::permissionAnswered);
        runJs(pageOf(o.engine), QStringLiteral("ask('%1')").arg(kind));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), expected, 20000);
        QCOMPARE(shownQuestion(o.engine), QString());
        QVERIFY(!barOf(o.engine));
        QCOMPARE(answered.size(), media ? 0 : 1); // the engine answered by itself
        QCOMPARE(ui.boxes.size(), 0);
    }

    void eachRequestSettles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected"); // window.result once settled; empty: the page is gone
        QTest::addColumn<int>("kept");          // -1: nothing kept, else the answer kept (1 allowed)
        struct Kind
        {
            const char *kind;
            const char *question;
            const char *allowed;
            const char *denied;
        };
        const Kind kinds[] = {
            {"notifications", "%1 möchte Benachrichtigungen anzeigen.", "granted", "denied"},
            {"location", "%1 möchte Ihren Standort verwenden.", "Fehler:2", "Fehler:1"},
            {"microphone", "%1 möchte Ihr Mikrofon verwenden.", "Strom", "Fehler:NotAllowedError"},
            {"camera", "%1 möchte Ihre Kamera verwenden.", "Strom", "Fehler:NotAllowedError"},
            {"camera+microphone", "%1 möchte Ihre Kamera und Ihr Mikrofon verwenden.", "Strom", "Fehler:NotAllowedError"},
            // Allowed, the engine shares the screen of the X display; without one (the tests'
            // offscreen platform with no DISPLAY) the page is told it cannot be read.
            {"screen", "%1 möchte Ihren Bildschirm freigeben.", "Strom|Fehler:NotReadableError", "Fehler:NotAllowedError"},
            {"screen+sound", "%1 möchte Ihren Bildschirm mit Ton freigeben.", "Strom|Fehler:NotReadableError",
             "Fehler:NotAllowedError"},
            {"mouselock", "%1 möchte den Mauszeiger ausblenden und festhalten.", "gesperrt", "Fehler:pointerlockerror"},
        };
        for (const Kind &k : kinds) {
            // Sharing the screen is allowed for the one request: never kept.
            const bool screen = QByteArray(k.kind).startsWith("screen");
            QTest::addRow("%s Zulassen", k.kind) << k.kind << k.question << "Zulassen" << k.allowed << (screen ? -1 : 1);
            QTest::addRow("%s Ablehnen", k.kind) << k.kind << k.question << "Ablehnen" << k.denied << 0;
        }
        // How a question ends does not depend on what it asks: two kinds suffice.
        for (const Kind &k : {kinds[0], kinds[3]}) {
            // Esc dismisses the question: this request is refused, nothing is kept.
            QTest::addRow("%s Esc", k.kind) << k.kind << k.question << "Esc" << k.denied << -1;
            QTest::addRow("%s navigated away", k.kind) << k.kind << k.question << "navigated away" << k.denied << -1;
            QTest::addRow("%s window closed", k.kind) << k.kind << k.question << "window closed" << QString() << -1;
            QTest::addRow("%s silent", k.kind) << k.kind << k.question << "silent" << k.denied << -1;
        }
    }

    void eachRequestSettles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, question);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        QFETCH(int, kept);
        if (!qEnvironmentVariableIsEmpty("ZARVO_TEST_NO_FAKE_MEDIA"))
            QSKIP("without media devices only nothingToGive runs");
        if (kind == QLatin1String("location") && pagepermissions::unavailable(QWebEnginePage::Geolocation))
            QSKIP("this machine has no location source that works: nothingToGive(location)");
        TestEnv env;
        RecordingUi ui;
        const bool silent = how == QLatin1String("silent");
        Opened o = open(true, server.url(QStringLiteral("/fragen")), env);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine), 20000);
        o.engine->setSilent(silent);
        QSignalSpy answered(pageOf(o.engine), &QtEnginePage::permissionAnswered);
        QVERIFY(askByClick(o.engine, kind));

        if (silent) {
            QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
            QVERIFY(!barOf(o.engine) || !barOf(o.engine)->isVisible());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(shownQuestion(o.engine), question.arg(site), 20000);
            QCOMPARE(answered.size(), 0);
            QCOMPARE(result(o.engine), QStringLiteral("wartet"));
            // The page goes on meanwhile.
            QCOMPARE(runJs(pageOf(o.engine), QStringLiteral("6 * 7")), QStringLiteral("42"));
            QuestionBar *bar = barOf(o.engine);
            QVERIFY(bar->isVisible());
            // Over the page, as a part of the window (where a screen reader finds it).
            QCOMPARE(bar->parentWidget(), qtEngine(o.engine)->view()->parentWidget());
            QCOMPARE(bar->geometry().top(), o.engine->widget()->geometry().top());
            QCOMPARE(bar->width(), o.engine->widget()->width());
            if (how == QLatin1String("Zulassen")) {
                QVERIFY(answer(o.engine, true));
            } else if (how == QLatin1String("Ablehnen")) {
                QVERIFY(answer(o.engine, false));
            } else if (how == QLatin1String("Esc")) {
                QWidget *page = qtEngine(o.engine)->view()->focusProxy();
                page->setFocus();
                QTest::keyClick(page, Qt::Key_Escape);
            } else if (how == QLatin1String("navigated away")) {
                // A navigation that never ends leaves the document on screen, to be asked.
                o.engine->Navigate(server.url(QStringLiteral("/haengt")));
            } else if (how == QLatin1String("window closed")) {
                o.window->Unload();
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QCOMPARE(answered.constFirst().at(2).toBool(), how == QLatin1String("Zulassen"));
        if (!expected.isEmpty()) {
            // Alternatives where the machine decides: a shared screen needs a display.
            const QRegularExpression settled(QLatin1Char('^') + expected + QLatin1Char('$'));
            QTRY_VERIFY_WITH_TIMEOUT(settled.match(result(o.engine)).hasMatch(), 20000);
            QVERIFY(!barOf(o.engine) || !barOf(o.engine)->isVisible());
        } else {
            QTRY_VERIFY(!o.window);
        }
        QCOMPARE(ui.boxes.size(), 0);

        const SiteFeature feature = *sitepermissions::featureFromKey(kind);
        const auto answer = test::engineContext().sitePermissions().answer(server.url(QString()), feature);
        QCOMPARE(answer.has_value(), kept >= 0);
        if (answer)
            QCOMPARE(*answer, kept == 1);
    }

    // A frame of another site asks under the name of the page that embeds it: the page chose
    // the frame, and the user knows the page. The answer is kept for the page's site.
    void aFrameAsksUnderThePagesName()
    {
        if (!qEnvironmentVariableIsEmpty("ZARVO_TEST_NO_FAKE_MEDIA"))
            QSKIP("without media devices only nothingToGive runs");
        TestEnv env;
        RecordingUi ui;
        Opened o = open(false, server.url(QStringLiteral("/mit-rahmen")), env);
        QTRY_COMPARE_WITH_TIMEOUT(shownQuestion(o.engine), QStringLiteral("%1 möchte Ihre Kamera verwenden.").arg(site), 20000);
        QVERIFY(answer(o.engine, true));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), QStringLiteral("Strom"), 20000);
        const QString page = server.url(QString());
        QCOMPARE(test::engineContext().sitePermissions().answer(page, SiteFeature::Camera), std::optional<bool>(true));
        QCOMPARE(test::engineContext().sitePermissions().entries().size(), 1);
        // Embedded again, the frame gets the page's answer at once.
        o.engine->Refresh();
        QTRY_VERIFY_WITH_TIMEOUT(result(o.engine) == QLatin1String("Strom") && !o.engine->Busy(), 20000);
        QCOMPARE(shownQuestion(o.engine), QString());
        QCOMPARE(ui.boxes.size(), 0);
    }

    // Sharing the screen is asked every time, and while the page may share it the window says
    // so, until the page goes.
    void theScreenIsAskedEveryTime()
    {
        if (!qEnvironmentVariableIsEmpty("ZARVO_TEST_NO_FAKE_MEDIA"))
            QSKIP("without media devices only nothingToGive runs");
        TestEnv env;
        RecordingUi ui;
        Opened o = open(true, server.url(QStringLiteral("/fragen")), env);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine), 20000);
        const QRegularExpression settled(QStringLiteral("^(Strom|Fehler:NotReadableError)$"));
        for (int time = 0; time < 2; ++time) {
            runJs(pageOf(o.engine), QStringLiteral("window.result = ''; window.next = ''; 1"));
            QVERIFY(askByClick(o.engine, QStringLiteral("screen")));
            QTRY_COMPARE_WITH_TIMEOUT(shownQuestion(o.engine),
                                      QStringLiteral("%1 möchte Ihren Bildschirm freigeben.").arg(site), 20000);
            QVERIFY(answer(o.engine, true));
            QTRY_VERIFY_WITH_TIMEOUT(settled.match(result(o.engine)).hasMatch(), 20000);
            QLabel *sharing = questionsOf(o.engine)->sharingLine();
            QVERIFY(sharing && sharing->isVisible());
            QCOMPARE(sharing->text(), QStringLiteral("Bildschirm wird geteilt"));
        }
        o.engine->Navigate(server.url(QStringLiteral("/anderes")));
        QTRY_VERIFY_WITH_TIMEOUT(!questionsOf(o.engine)->sharingLine()->isVisible(), 20000);
        QCOMPARE(test::engineContext().sitePermissions().entries().size(), 0);
    }

    // Several questions wait behind each other, one shown at a time, in either window; Esc
    // answers the one shown and stops nothing else, then stops the page as before.
    void questionsQueue_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("main window") << true;
        QTest::newRow("secondary window") << false;
    }
    void questionsQueue()
    {
        QFETCH(bool, mainWindow);
        TestEnv env;
        RecordingUi ui;
        Opened o = open(mainWindow, server.url(QStringLiteral("/fragen")), env);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine), 20000);
        QtEnginePage *page = pageOf(o.engine);
        runJs(page, QStringLiteral("window.results = {};"
                                   "Notification.requestPermission().then(r => results.n = r);"
                                   "navigator.mediaDevices.getUserMedia({video: true})"
                                   "  .then(s => { s.getTracks().forEach(t => t.stop()); results.c = 'Strom'; },"
                                   "        e => results.c = e.name); 1"));
        QTRY_VERIFY_WITH_TIMEOUT(!shownQuestion(o.engine).isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(questionsOf(o.engine)->pending(), 2, 20000);
        const bool notificationsFirst = shownQuestion(o.engine).contains(QLatin1String("Benachrichtigungen"));

        QWidget *pageWidget = qtEngine(o.engine)->view()->focusProxy();
        pageWidget->setFocus();
        QTest::keyClick(pageWidget, Qt::Key_Escape); // the first: "Ablehnen"
        QTRY_COMPARE_WITH_TIMEOUT(questionsOf(o.engine)->pending(), 1, 20000);
        QVERIFY(shownQuestion(o.engine).contains(notificationsFirst ? QLatin1String("Kamera") : QLatin1String("Benachrichtigungen")));
        QVERIFY(answer(o.engine, true)); // the second: "Zulassen"
        const QString expected = notificationsFirst ? QStringLiteral("denied Strom") : QStringLiteral("granted NotAllowedError");
        QTRY_COMPARE_WITH_TIMEOUT(runJs(page, QStringLiteral("results.n + ' ' + results.c")), expected, 20000);
        QVERIFY(!barOf(o.engine)->isVisible());
        QVERIFY(!questionsOf(o.engine)->dismiss()); // nothing left: Esc stops the page again
        QCOMPARE(ui.boxes.size(), 0);
    }

    // The answer kept in the profile's folder is given at once after a new start, with no
    // question; removed in "Website-Berechtigungen…", the site is asked again.
    void keptAnswersHoldUntilRemoved()
    {
        TestEnv env;
        RecordingUi ui;
        test::engineContext().profile(); // which names the file
        SitePermissions &answers = test::engineContext().sitePermissions();
        const QString file = answers.fileName();
        QVERIFY2(file.endsWith(QLatin1String("/website-berechtigungen.txt")), qPrintable(file));
        Opened o = open(true, server.url(QStringLiteral("/fragen")), env);
        auto *w = static_cast<frmMain *>(o.window.data());
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine), 20000);
        runJs(pageOf(o.engine), QStringLiteral("ask('notifications')"));
        QTRY_VERIFY_WITH_TIMEOUT(!shownQuestion(o.engine).isEmpty(), 20000);
        QVERIFY(answer(o.engine, true));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), QStringLiteral("granted"), 20000);
        runJs(pageOf(o.engine), QStringLiteral("ask('camera')"));
        QTRY_VERIFY_WITH_TIMEOUT(!shownQuestion(o.engine).isEmpty(), 20000);
        QVERIFY(answer(o.engine, false));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), QStringLiteral("Fehler:NotAllowedError"), 20000);
        const QByteArray written = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY2(written.contains(server.url(QString()).toLatin1() + "\tnotifications\tzugelassen\n"), written.constData());

        // A new start reads the file again; the engine of this run forgets what it was told.
        answers.setFileName(QString());
        answers.setFileName(file);
        for (const QWebEnginePage::Feature f : {QWebEnginePage::Notifications, QWebEnginePage::MediaVideoCapture})
            pageOf(o.engine)->setFeaturePermission(QUrl(server.url(QString())), f, QWebEnginePage::PermissionUnknown);
        o.engine->Navigate(server.url(QStringLiteral("/fragen")));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine) && result(o.engine).isEmpty(), 20000);
        QSignalSpy answered(pageOf(o.engine), &QtEnginePage::permissionAnswered);
        runJs(pageOf(o.engine), QStringLiteral("ask('notifications')"));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), QStringLiteral("granted"), 20000);
        runJs(pageOf(o.engine), QStringLiteral("ask('camera')"));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), QStringLiteral("Fehler:NotAllowedError"), 20000);
        QCOMPARE(answered.size(), 2); // both from the file, through the page's one way
        QVERIFY(!barOf(o.engine)->isVisible());

        // The dialog lists both and removes the one selected.
        w->mnuViewPermissions->trigger();
        auto *dialog = w->findChild<PermissionsDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Website-Berechtigungen"));
        QCOMPARE(dialog->answerList->topLevelItemCount(), 2);
        QStringList rows;
        for (int i = 0; i < 2; ++i) {
            QTreeWidgetItem *item = dialog->answerList->topLevelItem(i);
            rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        }
        const QString origin = server.url(QString());
        QCOMPARE(rows, (QStringList{origin + QStringLiteral("|Benachrichtigungen|Zugelassen"),
                                    origin + QStringLiteral("|Kamera|Abgelehnt")}));
        QVERIFY(!dialog->removeButton->isEnabled());
        dialog->answerList->topLevelItem(0)->setSelected(true);
        QVERIFY(dialog->removeButton->isEnabled());
        dialog->removeButton->click();
        QCOMPARE(dialog->answerList->topLevelItemCount(), 1);
        QCOMPARE(dialog->answerList->topLevelItem(0)->text(1), QStringLiteral("Kamera"));
        QCOMPARE(answers.answer(origin, SiteFeature::Notifications), std::optional<bool>());
        dialog->closeButton->click();
        QTRY_VERIFY(!w->findChild<PermissionsDialog *>());

        // Asked again, in this run, though the engine had been told "granted".
        runJs(pageOf(o.engine), QStringLiteral("ask('notifications')"));
        QTRY_COMPARE_WITH_TIMEOUT(shownQuestion(o.engine),
                                  QStringLiteral("%1 möchte Benachrichtigungen anzeigen.").arg(site), 20000);
        QVERIFY(answer(o.engine, false));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), QStringLiteral("denied"), 20000);
        QCOMPARE(ui.boxes.size(), 0);
    }

    // A refusal the user did not give is not kept: once the window is no longer silent, the
    // site is asked.
    void aSilentRefusalIsNotKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("denied");
        QTest::newRow("notifications") << "notifications" << "denied";
        QTest::newRow("camera") << "camera" << "Fehler:NotAllowedError";
    }
    void aSilentRefusalIsNotKept()
    {
        QFETCH(QString, kind);
        QFETCH(QString, denied);
        TestEnv env;
        RecordingUi ui;
        Opened o = open(false, server.url(QStringLiteral("/fragen")), env);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine), 20000);
        o.engine->setSilent(true);
        runJs(pageOf(o.engine), QStringLiteral("ask('%1')").arg(kind));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), denied, 20000);
        o.engine->setSilent(false);
        runJs(pageOf(o.engine), QStringLiteral("ask('%1')").arg(kind));
        QTRY_VERIFY_WITH_TIMEOUT(!shownQuestion(o.engine).isEmpty(), 20000);
        QVERIFY(answer(o.engine, false));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), denied, 20000);
    }

    // A damaged file is told once, in German, and the page is asked as if it held nothing for
    // the site; the file is kept as it was beside the one written.
    void aDamagedFileIsTold()
    {
        TestEnv env;
        RecordingUi ui;
        test::engineContext().profile(); // which names the file
        SitePermissions &answers = test::engineContext().sitePermissions();
        const QString file = answers.fileName();
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Unsinn\n");
        }
        answers.setFileName(QString());
        answers.setFileName(file);
        Opened o = open(false, server.url(QStringLiteral("/fragen")), env);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(o.engine), 20000);
        runJs(pageOf(o.engine), QStringLiteral("ask('notifications')"));
        QTRY_VERIFY_WITH_TIMEOUT(!shownQuestion(o.engine).isEmpty(), 20000);
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY2(ui.boxes.constFirst().text.contains(QStringLiteral("beschädigt")), qPrintable(ui.boxes.constFirst().text));
        QCOMPARE(ui.boxes.constFirst().title, QStringLiteral("Website-Berechtigungen"));
        QVERIFY(answer(o.engine, true));
        QTRY_COMPARE_WITH_TIMEOUT(result(o.engine), QStringLiteral("granted"), 20000);
        QCOMPARE(ui.boxes.size(), 1);
        QFile kept(file + QStringLiteral(".defekt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("Unsinn\n"));
        QFile::remove(file + QStringLiteral(".defekt"));
    }
};

ZARVO_TEST_MAIN(tst_permissions_engine)
#include "tst_permissions_engine.moc"
