// Windows on the real engine: going back through many error pages, a window closed while it
// prints, a navigation that ends as a download, and what the secondary window leaves to the
// engine (new windows, failed loads).

#include "app/module1.h"
#include "chrome/downloadswindow.h"
#include "browser/frmMain.h"
#include "forms/controls.h"
#include "qtengine/qtwebengine.h"
#include "secondary/frmBrowser.h"
#include "support/httpserver.h"
#include "support/pageinput.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <csignal>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace zarvo;
using namespace zarvo::test;

namespace {

QtWebEngine *qtEngine(WebEngine *engine)
{
    return static_cast<QtWebEngine *>(engine);
}

frmMain *openMainWindow()
{
    auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
    Module1::setMainWindow(w);
    w->Load();
    w->Show();
    return w;
}

// A click that the page has seen: one that has just loaded may not take it at once.
void clickAt(WebEngine *engine, QPoint where)
{
    if (!clickPage(qtEngine(engine)->view(), where))
        qWarning("the page saw no click");
}

} // namespace

class tst_windows_engine : public QObject
{
    Q_OBJECT

private:
    HttpServer server;

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/start"), "<html><head><title>Start</title></head><body>"
                                             "<a href='/target' target='_blank' style='display:block;width:600px;height:300px'>Neu</a>"
                                             "</body></html>");
        server.page(QStringLiteral("/target"), "<html><head><title>Ziel</title></head><body>Zielseite</body></html>");
        HttpServer::Response held;
        held.hold = true;
        server.route(QStringLiteral("/held"), held);
        server.route(QStringLiteral("/daten.bin"), {200, "application/octet-stream", QByteArray("Daten"),
                                                    {{"Content-Disposition", "attachment; filename=\"daten.bin\""}}});
    }

    // A navigation that the engine ends as a download brings no new document: the window shows
    // what a finished load shows for the page still on screen, and waits for nothing.
    void aNavigationThatEndsAsADownloadEndsTheWait_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("main window") << true;
        QTest::newRow("secondary window") << false;
    }
    void aNavigationThatEndsAsADownloadEndsTheWait()
    {
        QFETCH(bool, mainWindow);
        TestEnv env;
        RecordingUi ui;
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("daten.bin"));
        ui.saveAnswers.enqueue(saved);
        const QString download = server.url(QStringLiteral("/daten.bin"));
        if (mainWindow) {
            env.writeStartSite(server.url(QStringLiteral("/target")).toLatin1() + "\r\n");
            frmMain *w = openMainWindow();
            QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), QStringLiteral("Ziel"), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
            const QString address = w->Text1->text();
            const float progress = w->ProgressBar1->valueF();

            w->Text1->setText(download);
            w->Command1->click();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 10000);
            QVERIFY(!w->WebBrowser1->Busy());
            QCOMPARE(w->ProgressBar1->valueF(), progress);
            QCOMPARE(w->sbStatusBar->panelText(4), QStringLiteral("Ziel"));
            QCOMPARE(w->Text1->text(), address);
            delete w;
        } else {
            auto *secondary = new frmBrowser(test::runtime());
            secondary->StartingAddress = server.url(QStringLiteral("/target"));
            secondary->Show();
            QTRY_VERIFY_WITH_TIMEOUT(!secondary->timTimer->isActive(), 20000);
            QCOMPARE(secondary->windowTitle(), QStringLiteral("Ziel"));

            secondary->cboAddress->setEditText(download);
            secondary->cboAddress_Click();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!secondary->timTimer->isActive(), 10000);
            QVERIFY(!secondary->brwWebBrowser->Busy());
            QCOMPARE(secondary->windowTitle(), QStringLiteral("Ziel"));
            delete secondary;
        }
        QCOMPARE(ui.boxes.size(), 0);
        DownloadsWindow::dispose();
    }

    void aSecondaryWindowSaysItIsBusyWhileItsStartPageComes()
    {
        TestEnv env;
        RecordingUi ui;
        auto *secondary = new frmBrowser(test::runtime());
        secondary->StartingAddress = server.url(QStringLiteral("/held"));
        secondary->Show();
        // The page does not come: from the timer's first tick on, the caption says so.
        QVERIFY(secondary->brwWebBrowser->Busy());
        QTRY_COMPARE_WITH_TIMEOUT(secondary->windowTitle(), QStringLiteral("Bearbeiten..."), 5000);
        QVERIFY(secondary->timTimer->isActive());
    }

    void windowsOfOneSiteShareARendererAndOtherSitesDoNot()
    {
        TestEnv env;
        QWidget host;
        QtWebEngine first(test::engineContext(), &host), second(test::engineContext(), &host), other(test::engineContext(), &host);
        QSignalSpy firstDone(&first, &WebEngine::DocumentComplete), secondDone(&second, &WebEngine::DocumentComplete),
            otherDone(&other, &WebEngine::DocumentComplete);
        first.Navigate(server.url(QStringLiteral("/target")));
        second.Navigate(server.url(QStringLiteral("/start")));
        other.Navigate(QStringLiteral("http://localhost:%1/target").arg(server.port()));
        QTRY_VERIFY_WITH_TIMEOUT(firstDone.size() > 0 && secondDone.size() > 0 && otherDone.size() > 0, 30000);
        const qint64 shared = first.page()->renderProcessPid();
        QVERIFY(shared > 0);
        QCOMPARE(second.page()->renderProcessPid(), shared);
        QVERIFY(other.page()->renderProcessPid() != shared);

        // The shared renderer ends: both windows say so, the other site goes on.
        ::kill(pid_t(shared), SIGKILL);
        for (QtWebEngine *engine : {&first, &second})
            QTRY_VERIFY_WITH_TIMEOUT(pageText(engine->page()).contains(QStringLiteral("abgestürzt")), 30000);
        QVERIFY(!pageText(other.page()).contains(QStringLiteral("abgestürzt")));
        // Each recovers on its next navigation.
        for (QtWebEngine *engine : {&first, &second}) {
            QSignalSpy done(engine, &WebEngine::DocumentComplete);
            engine->Navigate(server.url(QStringLiteral("/target")));
            QTRY_COMPARE_WITH_TIMEOUT(engine->LocationName(), QStringLiteral("Ziel"), 30000);
            QVERIFY(engine->page()->renderProcessPid() > 0);
        }
    }

    void aMainWindowGoesWhateverQtDeletesFirst_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("the window as a whole") << QStringLiteral("window");
        QTest::newRow("the engine's view before the engine") << QStringLiteral("view");
        QTest::newRow("the engine before its view") << QStringLiteral("engine");
        QTest::newRow("the window, unloaded while its page loads") << QStringLiteral("loading");
    }

    void aMainWindowGoesWhateverQtDeletesFirst()
    {
        // The sanitizer build reports any read of freed memory on the way.
        QFETCH(QString, first);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(first == QLatin1String("loading") ? QStringLiteral("/held") : QStringLiteral("/target")).toLatin1()
                           + "\r\n");
        frmMain *w = openMainWindow();
        QPointer<frmMain> window(w);
        QPointer<QtWebEngine> engine(qtEngine(w->WebBrowser1));
        QPointer<QWebEngineView> view(engine->view());
        QPointer<QWebEnginePage> page(engine->page());
        if (first == QLatin1String("loading")) {
            QTRY_VERIFY_WITH_TIMEOUT(server.requests.contains(QStringLiteral("/held")), 20000);
            w->Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
            if (first != QLatin1String("window")) {
                if (first == QLatin1String("view"))
                    delete view.data();
                else
                    delete engine.data();
                QVERIFY(!page); // the page never outlives its view or its engine
            }
            delete w;
        }
        QVERIFY(!window);
        QVERIFY(!engine);
        QVERIFY(!view);
        QVERIFY(!page);
    }

    void goingBackThroughManyErrorPagesNeverShowsAnInternalAddress()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/start")).toLatin1() + "\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        constexpr int failures = 24;
        for (int i = 0; i < failures; ++i) {
            w->Text1->setText(QStringLiteral("http://127.0.0.1:9/fehlt%1").arg(i));
            w->Command1->click();
            QTRY_COMPARE_WITH_TIMEOUT(ui.boxes.size(), i + 1, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(pageText(qtEngine(w->WebBrowser1)->page()).contains(QStringLiteral("fehlt%1").arg(i)), 20000);
        }
        // Back through every error page to the start page: each shows its own failed address.
        for (int i = failures - 2; i >= 0; --i) {
            w->Command6->click();
            QTRY_VERIFY_WITH_TIMEOUT(pageText(qtEngine(w->WebBrowser1)->page()).contains(QStringLiteral("fehlt%1").arg(i)), 20000);
            QVERIFY2(!w->Text1->text().contains(QLatin1String("zarvo")), qPrintable(w->Text1->text()));
        }
        w->Command6->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), QStringLiteral("Start"), 20000);
        QCOMPARE(ui.boxes.size(), failures); // going back failed nowhere
    }

    void aWindowClosedWhilePrintingLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("unload");
        QTest::newRow("unloaded, as by its close box") << true;
        QTest::newRow("deleted outright") << false;
    }

    void aWindowClosedWhilePrintingLeavesNothingBehind()
    {
        QFETCH(bool, unload);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/target")).toLatin1() + "\r\n");
        frmMain *w = openMainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), 20000);
        ui.printAnswer = true; // the dialog's printer, not a PDF file: the view prints on it
        w->mnuFilePrint->trigger();
        QCOMPARE(ui.events.count(QStringLiteral("print")), 1);
        QPointer<frmMain> guard(w);
        if (unload) {
            w->Unload();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            delete w;
        }
        QVERIFY(!guard);
        // No crash of the engine, and the printer went with the window: the sanitizer build's
        // leak check at the end of this program would name it otherwise.
    }

    void aSecondaryWindowOpensANewWindowsPageInANewSecondaryWindow()
    {
        TestEnv env;
        RecordingUi ui;
        auto *secondary = new frmBrowser(test::runtime());
        secondary->StartingAddress = server.url(QStringLiteral("/start"));
        secondary->Show();
        QTRY_COMPARE_WITH_TIMEOUT(secondary->brwWebBrowser->LocationName(), QStringLiteral("Start"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!secondary->brwWebBrowser->Busy(), 20000);
        const int before = WindowList::Count(test::runtime());
        clickAt(secondary->brwWebBrowser, QPoint(60, 60));
        QTRY_COMPARE_WITH_TIMEOUT(WindowList::Count(test::runtime()), before + 1, 20000);
        auto *opened = qobject_cast<frmBrowser *>(test::newestWindow());
        QVERIFY(opened);
        QVERIFY(opened != secondary);
        QTRY_COMPARE_WITH_TIMEOUT(opened->brwWebBrowser->LocationURL(), server.url(QStringLiteral("/target")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(opened->brwWebBrowser->LocationName(), QStringLiteral("Ziel"), 20000);
        QCOMPARE(secondary->brwWebBrowser->LocationURL(), server.url(QStringLiteral("/start")));
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(ui.beeps, 0);
    }

    void aSecondaryWindowShowsTheEnginesOwnPageForAFailedLoad()
    {
        TestEnv env;
        RecordingUi ui;
        auto *secondary = new frmBrowser(test::runtime());
        secondary->StartingAddress = QStringLiteral("http://127.0.0.1:9/");
        secondary->Show();
        QTRY_VERIFY_WITH_TIMEOUT(!pageText(qtEngine(secondary->brwWebBrowser)->page()).trimmed().isEmpty(), 20000);
        QVERIFY(ui.boxes.isEmpty());
    }
};

ZARVO_TEST_MAIN(tst_windows_engine)
#include "tst_windows_engine.moc"
