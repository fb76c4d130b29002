// The main window on the real engine against pages served from 127.0.0.1.

#include "app/module1.h"
#include "browser/frmMain.h"
#include "forms/controls.h"
#include "qtengine/qtwebengine.h"
#include "support/engineof.h"
#include "support/httpserver.h"
#include "support/pageinput.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace zarvo;
using namespace zarvo::test;

namespace {


QString pageText(frmMain *w)
{
    return test::pageText(engineOf<QtWebEngine>(w)->page());
}

frmMain *openMainWindow()
{
    auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
    Module1::setMainWindow(w);
    w->Load();
    w->Show();
    return w;
}

} // namespace

class tst_mainwindow_engine : public QObject
{
    Q_OBJECT

private:
    HttpServer server;

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/start"), "<html><head><title>Start</title></head><body><p>Startseite hier</p>"
                                             "<a href='/target' target='_blank' style='display:block;width:600px;height:300px'>Neues Fenster</a>"
                                             "</body></html>");
        server.page(QStringLiteral("/target"), "<html><head><title>Ziel</title></head><body>Zielseite</body></html>");
        server.page(QStringLiteral("/print"), "<html><head><title>Druck</title></head><body><h1>Druckbarer Text 4711</h1></body></html>");
    }

    void pageLoadFillsAddressBoxAndPanels()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/start")).toLatin1() + "\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        QCOMPARE(w->Text1->text(), server.url(QStringLiteral("/start")));
        QCOMPARE(w->sbStatusBar->panelText(4), QStringLiteral("Start"));
        QCOMPARE(w->ProgressBar1->valueF(), 100.0f);
        QVERIFY(ui.boxes.isEmpty());
    }

    void missingPageEndsOnTheErrorPage()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/start")).toLatin1() + "\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        // Tags in an address reach the page percent-encoded; entities and ampersands stay as
        // they are, and would turn into markup if the page did not escape them.
        const QString missing = server.url(QStringLiteral("/fehlt<b>fett</b>?x=&lt;i&gt;&amp;y='z'"));
        w->Text1->setText(missing);
        w->Command1->click();
        QTRY_VERIFY_WITH_TIMEOUT(pageText(w).contains(QStringLiteral("Fehlercode: 404")), 20000);
        QCOMPARE(ui.boxTexts(), QStringList{QStringLiteral("Fehler beim Laden! Internetverbindung sowie Adresse überprüfen")});
        const QStringList lines = pageText(w).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(QStringLiteral("Sorry... Zarvo konnte die angeforderte Seite konnte nicht laden.")),
                 qPrintable(lines.join(QLatin1Char('|'))));
        // The address shows as the text the engine reports, character for character.
        QCOMPARE(lines.filter(QStringLiteral("URL: ")),
                 QStringList{QStringLiteral("URL: ") + server.url(QStringLiteral("/fehlt%3Cb%3Efett%3C/b%3E?x=&lt;i&gt;&amp;y=%27z%27"))});
        QCOMPARE(runJs(engineOf<QtWebEngine>(w)->page(), QStringLiteral("document.querySelectorAll('i').length")), QStringLiteral("0"));
    }

    // An address the engine cannot even ask for ends on the error page like any other failure:
    // the panels tell that the error page has loaded, not that something is still loading.
    void anAddressWithoutHostEndsLoaded_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("OK") << false;
        QTest::newRow("Enter") << true;
    }
    void anAddressWithoutHostEndsLoaded()
    {
        QFETCH(bool, enter);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/start")).toLatin1() + "\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        w->Text1->setText(QStringLiteral("http://"));
        if (enter)
            QTest::keyClick(w->Text1, Qt::Key_Return);
        else
            w->Command1->click();
        QTRY_VERIFY_WITH_TIMEOUT(pageText(w).contains(QStringLiteral("Fehlercode")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        QCOMPARE(ui.boxTexts(), QStringList{QStringLiteral("Fehler beim Laden! Internetverbindung sowie Adresse überprüfen")});
    }

    void injectedScriptInTheAddressDoesNotRun()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("about:<html><title>leer</title></html>\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        const QString hostile = QStringLiteral("http://127.0.0.1:9/\"><script>document.title='pwned'</script><img src=x onerror=\"document.title='pwned'\">");
        w->ShowErrorPage(-102, hostile);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(w).contains(QStringLiteral("Fehlercode: -102")), 20000);
        zarvo::test::wait(300);
        QVERIFY(engineOf<QtWebEngine>(w)->page()->title() != QLatin1String("pwned"));
        QVERIFY(pageText(w).contains(QStringLiteral("<script>")));
    }

    void linkWithTargetBlankOpensAPopupMainWindow_data()
    {
        QTest::addColumn<bool>("startFileThere");
        QTest::newRow("start file present") << true;
        QTest::newRow("start file missing: a box inside the request") << false;
    }

    void linkWithTargetBlankOpensAPopupMainWindow()
    {
        QFETCH(bool, startFileThere);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/start")).toLatin1() + "\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        if (!startFileThere) {
            QFile::remove(env.cwd() + QStringLiteral("/StartSite.brw"));
            // The box is modal: it holds the request in a nested event loop for a while.
            ui.whileBoxOpen = [](const ShownBox &) {
                QEventLoop loop;
                QTimer::singleShot(500, &loop, &QEventLoop::quit);
                loop.exec();
            };
        }
        const int before = WindowList::Count(test::runtime());
        clickPage(engineOf<QtWebEngine>(w)->view(), QPoint(60, 60), [&] { return WindowList::Count(test::runtime()) == before + 1; });
        QTRY_COMPARE_WITH_TIMEOUT(WindowList::Count(test::runtime()), before + 1, 20000);
        auto *popup = qobject_cast<frmMain *>(test::newestWindow());
        QVERIFY(popup);
        QCOMPARE(popup->windowTitle(), QStringLiteral("Zarvo - neues Fenster"));
        QVERIFY(!popup->mnuViewOptions->isEnabled());
        QVERIFY(!popup->Favoriten->isEnabled());
        // It ends on the page that asked for it, not on the start address.
        QTRY_COMPARE_WITH_TIMEOUT(popup->Text1->text(), server.url(QStringLiteral("/target")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(popup->sbStatusBar->panelText(4), QStringLiteral("Ziel"), 20000);
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(w->Text1->text(), server.url(QStringLiteral("/start")));
        zarvo::test::wait(500);
        QCOMPARE(popup->Text1->text(), server.url(QStringLiteral("/target")));
    }

    void openShowsTheChosenFile()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("about:<html><title>leer</title></html>\r\n");
        const QString file = env.cwd() + QStringLiteral("/lokal.html");
        TestEnv::writeFile(file, "<html><head><title>Lokal</title></head><body>Lokale Datei</body></html>");
        frmMain *w = openMainWindow();
        ui.openAnswers.enqueue(file);
        w->offnen->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), QStringLiteral("Lokal"), 20000);
        QVERIFY(pageText(w).contains(QStringLiteral("Lokale Datei")));
        QVERIFY(ui.boxes.isEmpty());
    }

    void printingToAPdfFileGivesTheText()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/print")).toLatin1() + "\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        const QString pdf = env.cwd() + QStringLiteral("/seite.pdf");
        ui.printAnswer = true;
        ui.printToPdf = pdf;
        // A PDF file chosen in the dialog is written by the engine, which says when it is done.
        QSignalSpy printed(engineOf<QtWebEngine>(w)->page(), &QWebEnginePage::pdfPrintingFinished);
        w->mnuFilePrint->trigger();
        QCOMPARE(ui.events.count(QStringLiteral("print")), 1);
        QVERIFY(printed.wait(30000));
        QCOMPARE(printed.first(), (QVariantList{pdf, true}));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(out.contains("Druckbarer Text 4711"), out.constData());
    }
};

ZARVO_TEST_MAIN(tst_mainwindow_engine)
#include "tst_mainwindow_engine.moc"
