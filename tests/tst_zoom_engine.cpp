// Zoom with the real engine: Ctrl+wheel over the page goes one step per notch, the keys step
// the page's own zoom factor, and the level shows in the title's panel until the title is back.

#include "app/module1.h"
#include "browser/frmMain.h"
#include "chrome/browsertools.h"
#include "chrome/pagezoom.h"
#include "forms/controls.h"
#include "qtengine/qtwebengine.h"
#include "engine/webengine.h"
#include "support/httpserver.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

using namespace zarvo;
using namespace zarvo::test;

class tst_zoom_engine : public QObject
{
    Q_OBJECT

    HttpServer server;

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/seite"), "<html><head><title>Seite</title></head><body>Text</body></html>");
    }

    void wheelAndKeysStepThePage()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/seite")).toLatin1() + "\r\n");
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
        Module1::setMainWindow(w);
        w->Load();
        w->Show();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), QStringLiteral("Seite"), 30000);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWebEngineView *view = static_cast<QtWebEngine *>(w->WebBrowser1)->view();
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy(), 20000);
        QWidget *page = view->focusProxy();
        const QPointF at(50, 50);
        QWheelEvent wheel(at, page->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &wheel);
        QCOMPARE(w->sbStatusBar->panelText(4), QStringLiteral("Zoom: 110 %"));
        QTRY_COMPARE_WITH_TIMEOUT(view->page()->zoomFactor(), 1.10, 10000);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(view->page()->zoomFactor(), 0.90, 10000);
        QSignalSpy restored(w->tools->zoom(), &PageZoom::titleRestored);
        QVERIFY(restored.wait(PageZoom::kShowMs * 4));
        QCOMPARE(w->sbStatusBar->panelText(4), QStringLiteral("Seite"));
        // The level stays with the window when it opens the next page.
        QSignalSpy done(w->WebBrowser1, &WebEngine::DocumentComplete);
        w->WebBrowser1->Refresh();
        QVERIFY(done.wait(20000));
        QCOMPARE(view->page()->zoomFactor(), 0.90);
    }
};

ZARVO_TEST_MAIN(tst_zoom_engine)
#include "tst_zoom_engine.moc"
