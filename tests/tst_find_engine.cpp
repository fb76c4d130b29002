// Finding text in a page of the real engine through the "Suchen" window: the engine's own
// count, going on and back, the case option, nothing found, and Esc ending the search.

#include "app/module1.h"
#include "chrome/findwindow.h"
#include "browser/frmMain.h"
#include "chrome/browsertools.h"
#include "forms/controls.h"
#include "qtengine/qtwebengine.h"
#include "support/httpserver.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

using namespace zarvo;
using namespace zarvo::test;

class tst_find_engine : public QObject
{
    Q_OBJECT

    HttpServer server;

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        QByteArray body = "<html><head><title>Trefferliste</title></head><body><h1>Liste</h1>";
        for (int i = 1; i <= 12; ++i)
            body += "<p>Zeile " + QByteArray::number(i) + ": ein Treffer</p>";
        for (int i = 1; i <= 3; ++i)
            body += "<p>klein geschrieben: treffer</p>";
        body += "</body></html>";
        server.page(QStringLiteral("/liste"), body);
    }

    void findCountsGoesOnAndEnds()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/liste")).toLatin1() + "\r\n");
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
        Module1::setMainWindow(w);
        w->Load();
        w->Show();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), QStringLiteral("Trefferliste"), 30000);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        // Ctrl+F from the page itself.
        QWebEngineView *view = static_cast<QtWebEngine *>(w->WebBrowser1)->view();
        QWidget *page = view->focusProxy() ? view->focusProxy() : view;
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(w->tools->findWindow() && w->tools->findWindow()->isVisible());
        FindWindow *find = w->tools->findWindow();
        QCOMPARE(find->windowTitle(), QStringLiteral("Suchen"));
        QVERIFY(QTest::qWaitForWindowActive(find));

        QTest::keyClicks(find->textEdit, QStringLiteral("Treffer"));
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("1 von 15 Treffern"), 20000);
        // A new search goes on from the current match, as in every browser.
        find->caseBox->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("2 von 12 Treffern"), 20000);
        QTest::keyClick(find->textEdit, Qt::Key_F3);
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("3 von 12 Treffern"), 20000);
        const QString shots = qEnvironmentVariable("ZARVO_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            zarvo::test::wait(500); // let the marks paint; only for the picture
            QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(QStringLiteral("screenshot-find.png")));
        }
        QTest::keyClick(find->textEdit, Qt::Key_Return); // "Weitersuchen" is the default button
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("4 von 12 Treffern"), 20000);
        find->previousButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("3 von 12 Treffern"), 20000);
        // F3 and Shift+F3 in the browser window go on and back as well.
        QTest::keyClick(page, Qt::Key_F3);
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("4 von 12 Treffern"), 20000);
        QTest::keyClick(page, Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("3 von 12 Treffern"), 20000);

        find->textEdit->selectAll();
        QTest::keyClicks(find->textEdit, QStringLiteral("Xylophon"));
        QTRY_COMPARE_WITH_TIMEOUT(find->countLabel->text(), QStringLiteral("Nicht gefunden"), 20000);

        // Esc closes the window; Ctrl+F brings it back with the last text selected.
        find->textEdit->setText(QStringLiteral("Treffer"));
        QTest::keyClick(find->textEdit, Qt::Key_Escape);
        QTRY_VERIFY(!find->isVisible());
        QCOMPARE(find->countLabel->text(), QString());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(find->isVisible());
        QCOMPARE(find->textEdit->selectedText(), QStringLiteral("Treffer"));
        QTest::keyClick(find->textEdit, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(find->countLabel->text().endsWith(QStringLiteral(" von 12 Treffern")), 20000);
        QCOMPARE(ui.beeps, 0);
        QCOMPARE(ui.boxes.size(), 0);
    }
};

ZARVO_TEST_MAIN(tst_find_engine)
#include "tst_find_engine.moc"
