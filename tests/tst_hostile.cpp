// Hostile pages against main windows on the real engine, served from 127.0.0.1: pop-up
// floods, dialog loops, markup in titles and addresses, script injected through failed
// addresses, renderer crashes and a self-signed certificate. Every page that tries to fetch
// something it should not asks for a path starting with "/injected", so the server's request
// log shows whether any injected markup ran.

#include "app/module1.h"
#include "browser/frmMain.h"
#include "forms/controls.h"
#include "qtengine/qtwebengine.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/httpserver.h"
#include "support/httpsserver.h"
#include "support/mainwindow.h"
#include "support/pageinput.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/tooltip.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <csignal>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// The file named does not exist: a tooltip read as markup would try to load it.
const QString kTipMarkup = QStringLiteral("x <img src=\"/nicht/da.png\"> <b>fett</b> &amp;");

const QString kLoadFailed = QStringLiteral("Fehler beim Laden! Internetverbindung sowie Adresse überprüfen");

QStringList injectedRequests(const HttpServer &server)
{
    QStringList out;
    for (const QString &path : server.requests)
        if (path.startsWith(QLatin1String("/injected")))
            out << path;
    return out;
}

// The user types an address into the box and presses OK.
void typeAndGo(frmMain *w, const QString &address)
{
    w->Text1->setText(address);
    w->Command1->click();
}

bool pageDone(frmMain *w, const QString &title)
{
    return w->sbStatusBar->panelText(1) == QLatin1String("fertig geladen") && w->sbStatusBar->panelText(4) == title;
}

// A click that the page has seen: one that has just loaded may not take it at once.
void clickInto(QtWebEngine *engine, QPoint at)
{
    if (!clickPage(engine->view(), at))
        qWarning("the page saw no click");
}

} // namespace

class tst_hostile : public QObject
{
    Q_OBJECT

private:
    HttpServer server;

    // A start-up main window on a quiet first page, as the user sees it.
    frmMain *openStartupWindow(const TestEnv &env, const QString &path = QStringLiteral("/ruhig"))
    {
        env.writeStartSite(server.url(path).toLatin1() + "\r\n");
        frmMain *w = loadStartupWindow();
        w->Show();
        w->WebBrowser1->widget()->resize(800, 500);
        return w;
    }

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/ruhig"), "<html><head><title>Ruhig</title></head><body>Nichts hier</body></html>");
        server.page(QStringLiteral("/ziel"), "<html><head><title>Ziel</title></head><body>Zielseite</body></html>");
        server.page(QStringLiteral("/flut"),
                    "<html><head><title>Flut</title></head><body>"
                    "<a href='/ziel' target='_blank' style='display:block;width:600px;height:300px'>neu</a>"
                    "<script>var n = 0;"
                    "function flood() { for (var i = 0; i < 50; i++) window.open('/injected-popup-' + (++n)); }"
                    "flood(); setInterval(flood, 20);"
                    "</script></body></html>");
        server.page(QStringLiteral("/dialoge"),
                    "<html><head><title>Dialoge</title></head><body><script>"
                    "for (var i = 0; i < 30; i++) alert('<b>Hallo</b><img src=/injected-alert onerror=alert(1)> ' + i);"
                    "var c = confirm('<i>Sicher?</i>'); var p = prompt('<u>Name?</u>', '<s>x</s>');"
                    "document.title = 'fertig';"
                    "</script></body></html>");
        server.page(QStringLiteral("/endlos"),
                    "<html><head><title>Endlos</title></head><body><script>"
                    "alert('<b>noch einmal</b>'); setTimeout(function () { location.reload(); }, 50);"
                    "</script></body></html>");
        server.page(QStringLiteral("/tip"), "<html><head><title>Tip</title></head><body style='margin: 0'>"
                    "<div title='" + kTipMarkup.toHtmlEscaped().toUtf8()
                        + "' style='width: 400px; height: 300px'>Zeigen</div></body></html>");
        server.page(QStringLiteral("/titel"),
                    "<html><head><title>&lt;b&gt;fett&lt;/b&gt; &lt;img src=/injected-title onerror=alert(1)&gt; "
                    "&amp;amp; &quot;</title></head><body>Titel mit Markup</body></html>");
    }

    // No window without a user action, however often a page asks; one click, one pop-up main
    // window; and the program goes on answering its user.
    void popupFloodOpensNothingWithoutAClick()
    {
        TestEnv env;
        RecordingUi ui;
        frmMain *w = openStartupWindow(env, QStringLiteral("/flut"));
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Flut")), 20000);
        zarvo::test::wait(2000); // a hundred rounds of the page's timer
        // The page did try: its loop of 50 and at least one round of its timer.
        QVERIFY(runJs(engineOf<QtWebEngine>(w)->page(), QStringLiteral("n")).toInt() >= 100);
        QCOMPARE(WindowList::Count(test::runtime()), 1);
        QCOMPARE(injectedRequests(server), QStringList());
        QCOMPARE(ui.beeps, 0);

        clickInto(engineOf<QtWebEngine>(w), QPoint(60, 60));
        QTRY_COMPARE_WITH_TIMEOUT(WindowList::Count(test::runtime()), 2, 20000);
        auto *popup = qobject_cast<frmMain *>(WindowList::Item(test::runtime(), 1));
        QVERIFY(popup);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(popup, QStringLiteral("Ziel")), 20000);
        // The click's activation is spent on its own window: the timer gets none of it.
        zarvo::test::wait(6000);
        QCOMPARE(WindowList::Count(test::runtime()), 2);
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(injectedRequests(server), QStringList());

        // Still answering: the user's next address loads while the page goes on flooding.
        popup->Unload();
        typeAndGo(w, server.url(QStringLiteral("/ziel")));
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ziel")), 20000);
    }

    // With "Keine Fehlermeldungen" ticked a page's dialogs never show; unticked they show
    // their text as the page gave it, and the user can stop the rest of them.
    void dialogLoops_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("stopFurther");
        QTest::addColumn<int>("shown");
        QTest::newRow("ticked: nothing shows") << true << false << 0;
        QTest::newRow("unticked: every dialog, its text as given") << false << false << 32;
        QTest::newRow("unticked: the user stops the rest") << false << true << 1;
    }
    void dialogLoops()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, stopFurther);
        QFETCH(int, shown);
        TestEnv env;
        RecordingUi ui;
        ui.stopDialogs = stopFurther;
        frmMain *w = openStartupWindow(env);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ruhig")), 20000);
        w->Check1->setChecked(ticked);
        typeAndGo(w, server.url(QStringLiteral("/dialoge")));
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("fertig")), 20000);

        QStringList expected;
        for (int i = 0; i < 30; ++i)
            expected << QStringLiteral("alert:<b>Hallo</b><img src=/injected-alert onerror=alert(1)> %1").arg(i);
        expected << QStringLiteral("confirm:<i>Sicher?</i>") << QStringLiteral("prompt:<u>Name?</u>");
        QCOMPARE(ui.events.filter(QRegularExpression(QStringLiteral("^(alert|confirm|prompt):"))), expected.mid(0, shown));
        QCOMPARE(injectedRequests(server), QStringList());
    }

    // A page that brings its dialog back by reloading itself: the tick ends it at the next load.
    void selfReloadingDialogStopsWithTheTick()
    {
        TestEnv env;
        RecordingUi ui;
        ui.stopDialogs = true;
        frmMain *w = openStartupWindow(env);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ruhig")), 20000);
        w->Check1->setChecked(false);
        typeAndGo(w, server.url(QStringLiteral("/endlos")));
        QTRY_VERIFY_WITH_TIMEOUT(ui.events.count(QStringLiteral("alert:<b>noch einmal</b>")) >= 3, 20000);
        w->Check1->setChecked(true);
        // The load under way may have begun before the tick and still show its one dialog; the
        // load after it begins after the tick (the page reloads itself once its dialog is
        // answered), so once that one has asked for the page, every dialog shown is recorded.
        const auto loads = [&] { return server.requests.count(QStringLiteral("/endlos")); };
        const int atTick = loads();
        QTRY_VERIFY_WITH_TIMEOUT(loads() >= atTick + 2, 20000);
        const int shown = ui.events.size();
        // Ten more loads of the page: none shows its dialog.
        QTRY_VERIFY_WITH_TIMEOUT(loads() >= atTick + 12, 30000);
        QCOMPARE(ui.events.size(), shown);
    }

    // The real dialog shows the page's text as plain text and offers to stop further ones.
    void realAlertShowsPlainText()
    {
        struct ForwardingUi : RecordingUi
        {
            void alert(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) override
            {
                RecordingUi::alert(parent, origin, text, stopFurther);
                QTimer::singleShot(200, &timers, [this] {
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    if (!box)
                        return;
                    formats << box->textFormat();
                    texts << box->text();
                    if (QCheckBox *stop = box->checkBox())
                        stop->setChecked(true);
                    box->button(QMessageBox::Ok)->click();
                });
                test::runtime().ui.qtFacilities().pageDialogs.alert(parent, origin, text, stopFurther);
            }
            QList<Qt::TextFormat> formats;
            QStringList texts;
            QObject timers; // a pending look at the box goes with the recorder
        };
        TestEnv env;
        ForwardingUi ui;
        frmMain *w = openStartupWindow(env);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ruhig")), 20000);
        w->Check1->setChecked(false);
        typeAndGo(w, server.url(QStringLiteral("/dialoge")));
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("fertig")), 30000);
        QCOMPARE(ui.formats, QList<Qt::TextFormat>{Qt::PlainText});
        QCOMPARE(ui.texts, QStringList{QStringLiteral("<b>Hallo</b><img src=/injected-alert onerror=alert(1)> 0")});
        QCOMPARE(ui.events.filter(QStringLiteral("alert:")).size(), 1); // the tick stopped the rest
        QCOMPARE(injectedRequests(server), QStringList());
    }

    // A title and an address holding markup are shown as the text they are.
    void markupInTitleAndAddressIsText()
    {
        TestEnv env;
        RecordingUi ui;
        frmMain *w = openStartupWindow(env);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ruhig")), 20000);
        const QString title = QStringLiteral("<b>fett</b> <img src=/injected-title onerror=alert(1)> &amp; \"");
        const QString address = server.url(QStringLiteral("/titel?q=<b>x</b>&r=\"'<script>alert(1)</script>"));
        typeAndGo(w, address);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, title), 20000);

        QLabel *panel = w->sbStatusBar->panelLabel(4);
        QCOMPARE(panel->textFormat(), Qt::PlainText);
        QCOMPARE(panel->text(), title);
        QCOMPARE(w->Text1->text(), engineOf<QtWebEngine>(w)->LocationURL());
        QVERIFY(w->Text1->text().startsWith(server.url(QStringLiteral("/titel?q="))));
        QCOMPARE(w->windowTitle(), QStringLiteral("ZARVOBrowser"));

        // The secondary window takes the page's title as its caption, as text.
        w->Command5->click();
        frmBrowser &secondary = forms::shared<frmBrowser>(test::runtime());
        QTRY_COMPARE_WITH_TIMEOUT(secondary.windowTitle(), title, 20000);
        QCOMPARE(secondary.windowHandle() ? secondary.windowHandle()->title() : title, title);
        QCOMPARE(injectedRequests(server), QStringList());
        QCOMPARE(ui.boxes.size(), 0);
    }

    // An element's title, which the engine hands to the window's view as its tooltip, shows
    // as the text it is: Qt would read "<img src=...>" in a tooltip and load the file.
    void markupInAnElementsTooltipIsText()
    {
        TestEnv env;
        RecordingUi ui;
        frmMain *w = openStartupWindow(env, QStringLiteral("/tip"));
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Tip")), 20000);
        QWebEngineView *view = engineOf<QtWebEngine>(w)->view();
        clickInto(engineOf<QtWebEngine>(w), QPoint(50, 50));
        // The mouse moves over the element until the engine has handed over its title.
        QPoint at(60, 60);
        QVERIFY(zarvo::test::waitFor([&] {
            QTest::mouseMove(pageInput(view), at += QPoint(1, 0));
            return !view->toolTip().isEmpty();
        }, 20000));
        QHelpEvent hover(QEvent::ToolTip, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &hover);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(shownAsToolTip(QToolTip::text()), kTipMarkup);
        QToolTip::hideText();
    }

    // A failed address carrying markup ends on the error page as text: nothing in it runs and
    // nothing is fetched on its behalf.
    void injectionThroughFailedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        const QString injected = server.url(QStringLiteral("/injected"));
        QTest::newRow("404 with \"><script>")
            << server.url(QStringLiteral("/fehlt\"><script>fetch('/injected-script');document.title='pwned'</script>"));
        QTest::newRow("closed port with <img onerror>")
            << QStringLiteral("http://127.0.0.1:9/\"><img src=%1-img onerror=\"fetch('%1-onerror')\">").arg(injected);
        QTest::newRow("quotes") << server.url(QStringLiteral("/fehlt?a=\"b\"&c='d' onmouseover='fetch(\"/injected-quote\")'"));
        const QString script = QStringLiteral("\"><script>fetch('/injected-long')</script>");
        // The engine takes addresses up to 2 MB; a longer one it refuses without a word.
        QTest::newRow("just below 2 MB: asked for, 404")
            << server.url(QStringLiteral("/fehlt?") + QString(2 * 1024 * 1024 - 1000, QLatin1Char('a')) + script);
        QTest::newRow("above 2 MB: refused") << server.url(QStringLiteral("/fehlt?") + QString(2 * 1024 * 1024, QLatin1Char('a')) + script);
    }
    void injectionThroughFailedAddresses()
    {
        QFETCH(QString, address);
#if defined(__SANITIZE_ADDRESS__)
        // The window lays out a 2 MB address in its address box and status bar many times more
        // slowly in the sanitizer build than anything waits for; the plain build runs these rows.
        if (address.size() > 1024 * 1024)
            QSKIP("addresses of megabytes are tested in the plain build");
#endif
        TestEnv env;
        RecordingUi ui;
        frmMain *w = openStartupWindow(env);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ruhig")), 20000);
        const qsizetype requestsBefore = server.requests.size();
        // From a bookmark or a link. The address box then takes the error page's whole address,
        // megabytes long, which takes the window a while to lay out (far longer in the
        // sanitizer build): the wait is generous.
        w->WebBrowser1->Navigate(address);
        QString text;
        QTRY_VERIFY_WITH_TIMEOUT((text = pageText(engineOf<QtWebEngine>(w)->page())).contains(QStringLiteral("Fehlercode: ")), 240000);
        QCOMPARE(ui.boxTexts(), QStringList{kLoadFailed});
        QVERIFY2(text.contains(QStringLiteral("URL: ")), qPrintable(text.left(500)));
        QCOMPARE(runJs(engineOf<QtWebEngine>(w)->page(), QStringLiteral("document.querySelectorAll('script,img,iframe,object,embed').length")),
                 QStringLiteral("0"));
        QVERIFY(engineOf<QtWebEngine>(w)->page()->title() != QLatin1String("pwned"));
        QCOMPARE(injectedRequests(server), QStringList());
        // Only the failed address itself was asked for, nothing on its behalf.
        for (const QString &path : server.requests.mid(requestsBefore))
            QVERIFY2(path.startsWith(QLatin1String("/fehlt")) || path == QLatin1String("/favicon.ico"), qPrintable(path.left(200)));
    }

    // A crashed or killed renderer leaves its window open with the German notice; other
    // windows keep their pages; the next address loads.
    void rendererGone_data()
    {
        QTest::addColumn<bool>("crashPage");
        QTest::newRow("the engine's crash page") << true;
        QTest::newRow("the renderer process killed") << false;
    }
    void rendererGone()
    {
        QFETCH(bool, crashPage);
        TestEnv env;
        RecordingUi ui;
        frmMain *w = openStartupWindow(env);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ruhig")), 20000);
        // Another main window, on a site of its own so that it has a renderer of its own.
        env.writeStartSite(QStringLiteral("http://localhost:%1/ziel\r\n").arg(server.port()).toLatin1());
        auto *other = new frmMain(test::runtime(), test::disk(), test::opener());
        other->Load();
        other->Show();
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(other, QStringLiteral("Ziel")), 20000);
        const qint64 otherPid = engineOf<QtWebEngine>(other)->page()->renderProcessPid();
        const qint64 pid = engineOf<QtWebEngine>(w)->page()->renderProcessPid();
        QVERIFY(pid > 0);
        QVERIFY2(otherPid != pid, "the two windows share a renderer");

        if (crashPage)
            w->WebBrowser1->Navigate(QStringLiteral("chrome://crash"));
        else
            ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(engineOf<QtWebEngine>(w)->page()).contains(QStringLiteral("abgestürzt")), 20000);
        zarvo::test::wait(1000); // no error page comes to take the notice's place
        QVERIFY(pageText(engineOf<QtWebEngine>(w)->page()).contains(QStringLiteral("abgestürzt")));
        QCOMPARE(ui.boxes.size(), 0);
        QVERIFY(w->isLoaded());
        QVERIFY(w->isVisible());
        QCOMPARE(WindowList::Count(test::runtime()), 2);
        QCOMPARE(engineOf<QtWebEngine>(other)->page()->renderProcessPid(), otherPid);
        QCOMPARE(pageText(engineOf<QtWebEngine>(other)->page()), QStringLiteral("Zielseite"));
        QCOMPARE(other->sbStatusBar->panelText(4), QStringLiteral("Ziel"));

        typeAndGo(w, server.url(QStringLiteral("/ziel")));
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ziel")), 20000);
        QCOMPARE(pageText(engineOf<QtWebEngine>(w)->page()), QStringLiteral("Zielseite"));
    }

    // A self-signed certificate: with the tick nothing is asked and nothing shown; unticked
    // the user is asked, and only a yes shows the page.
    void selfSignedCertificate_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("shown");
        // The engine remembers a yes for the certificate: each row has a certificate of its own.
        QTest::newRow("ticked: never asked, never shown") << true << true << false << false;
        QTest::newRow("unticked, the user says no") << false << false << true << false;
        QTest::newRow("unticked, the user says yes") << false << true << true << true;
    }
    void selfSignedCertificate()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, shown);
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS backend here");
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("the openssl command is needed to make a certificate (scripts/setup.sh installs it)");
        QTemporaryDir folder;
        const MadeCertificate made = makeCertificate(folder.path(), QStringLiteral("127.0.0.1"));
        if (!made.error.isEmpty())
            QSKIP(qPrintable(made.error));
        HttpsServer https;
        const auto secret = [](QSslSocket *) {
            return QByteArray("<html><head><title>Geheim</title></head><body>Vertraulich</body></html>");
        };
        if (!https.start(made, QSslSocket::VerifyNone, secret))
            QSKIP(qPrintable(https.error));
        TestEnv env;
        RecordingUi ui;
        ui.certificateAnswer = answer;
        frmMain *w = openStartupWindow(env);
        QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Ruhig")), 20000);
        w->Check1->setChecked(ticked);
        typeAndGo(w, https.url(QStringLiteral("/geheim")));
        if (shown) {
            QTRY_VERIFY_WITH_TIMEOUT(pageDone(w, QStringLiteral("Geheim")), 20000);
            QCOMPARE(pageText(engineOf<QtWebEngine>(w)->page()), QStringLiteral("Vertraulich"));
            QCOMPARE(https.requests.filter(QStringLiteral("GET /geheim ")).size(), 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(pageText(engineOf<QtWebEngine>(w)->page()).contains(QStringLiteral("Fehlercode: ")), 20000);
            QCOMPARE(ui.boxTexts(), QStringList{kLoadFailed});
            QVERIFY(!pageText(engineOf<QtWebEngine>(w)->page()).contains(QStringLiteral("Vertraulich")));
            QCOMPARE(https.requests, QStringList()); // not even asked for
        }
        QCOMPARE(ui.events.filter(QStringLiteral("certificate:")).size(), asked ? 1 : 0);
    }
};

ZARVO_TEST_MAIN(tst_hostile)
#include "tst_hostile.moc"
