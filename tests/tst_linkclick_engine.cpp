// A middle click or a Ctrl+click on a link with the real engine: the link opens in a pop-up main
// window, as a click on a link that asks for a new window does, and the page itself stays.

#include "app/module1.h"
#include "browser/frmMain.h"
#include "forms/controls.h"
#include "qtengine/qtwebengine.h"
#include "support/httpserver.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QTest>
#include <QWebEngineView>

using namespace zarvo;
using namespace zarvo::test;

namespace {
QList<frmMain *> mainWindows()
{
    QList<frmMain *> out;
    for (int i = 0; i < WindowList::Count(test::runtime()); ++i) {
        if (auto *w = qobject_cast<frmMain *>(WindowList::Item(test::runtime(), i)))
            out.append(w);
    }
    return out;
}
} // namespace

class tst_linkclick_engine : public QObject
{
    Q_OBJECT

    HttpServer server;

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/start"), "<html><head><title>Start</title></head><body style='margin:0'>"
                                             "<a href='/target' style='display:block;width:600px;height:300px'>Weiter</a>"
                                             "</body></html>");
        server.page(QStringLiteral("/target"), "<html><head><title>Ziel</title></head><body>Zielseite</body></html>");
    }

    void aLinkOpensInAPopUpWindow_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("middle click") << Qt::MiddleButton << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+click") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void aLinkOpensInAPopUpWindow()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(server.url(QStringLiteral("/start")).toLatin1() + "\r\n");
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
        Module1::setMainWindow(w);
        w->Load();
        w->Show();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), QStringLiteral("Start"), 30000);
        QWebEngineView *view = static_cast<QtWebEngine *>(w->WebBrowser1)->view();
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy(), 20000);
        // A page that has just loaded may not take a click yet. The page counts the presses it
        // gets, so a click is repeated only when the page never saw it, never doubled.
        runJs(view->page(), QStringLiteral("window.presses = 0;"
                                           "document.addEventListener('mousedown', () => ++window.presses, true); 1"));
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTest::mouseClick(view->focusProxy(), button, modifiers, QPoint(100, 100));
            if (zarvo::test::waitFor([&] { return mainWindows().size() == 2
                                             || runJs(view->page(), QStringLiteral("window.presses")) != QLatin1String("0"); },
                                5000))
                break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(mainWindows().size(), 2, 20000);
        frmMain *popup = mainWindows().last();
        QCOMPARE(popup->windowTitle(), QStringLiteral("Zarvo - neues Fenster"));
        QTRY_COMPARE_WITH_TIMEOUT(popup->WebBrowser1->LocationURL(), server.url(QStringLiteral("/target")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(popup->sbStatusBar->panelText(4), QStringLiteral("Ziel"), 20000);
        // The page clicked on stays where it was.
        QCOMPARE(w->WebBrowser1->LocationURL(), server.url(QStringLiteral("/start")));
        QCOMPARE(ui.beeps, 1); // a pop-up main window beeps as it opens
    }
};

ZARVO_TEST_MAIN(tst_linkclick_engine)
#include "tst_linkclick_engine.moc"
