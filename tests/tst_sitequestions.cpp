// A site's questions in both browser windows with the scripted engine: what a page gets for
// each request and each way its question ends, what is kept, and how the bar resists a page
// that times a question under the user's click; the keys that reach it, the names a screen
// reader finds, and a question that outlives the page's time on the whole screen.

#include "browser/frmMain.h"
#include "chrome/browsertools.h"
#include "chrome/permissionsdialog.h"
#include "chrome/sitequestions.h"
#include "engine/sitepermissions.h"
#include "forms/controls.h"
#include "secondary/frmBrowser.h"
#include "support/fakeengine.h"
#include "support/mainwindow.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/windowsmain.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace zarvo;
using namespace zarvo::test;

namespace {
const QString kPage = QStringLiteral("http://seite.example:8080/spiel.html");
const QString kSite = QStringLiteral("http://seite.example:8080");

struct Opened
{
    QPointer<Form> window;
    FakeEngine *engine = nullptr;
    BrowserTools *tools = nullptr;
    QWidget *address = nullptr;
    SiteQuestions *questions() const { return tools->questions(); }
};

Opened open(bool mainWindow, TestEnv &env)
{
    Opened o;
    if (mainWindow) {
        env.writeStartSite(kPage.toLatin1() + "\r\n");
        frmMain *w = loadStartupWindow();
        w->Show();
        o = {w, static_cast<FakeEngine *>(w->WebBrowser1), w->tools, w->Text1};
    } else {
        auto *w = new frmBrowser(test::runtime());
        w->StartingAddress = kPage;
        w->Show();
        o = {w, static_cast<FakeEngine *>(w->brwWebBrowser), w->tools, w->cboAddress};
    }
    o.window->activateWindow();
    return o;
}

// The answers the windows' engines keep, in memory.
SitePermissions &store()
{
    static SitePermissions answers(test::disk());
    return answers;
}

bool waitArmed(QuestionBar *bar)
{
    return bar && waitFor([bar] { return bar->isArmed(); }, 5000);
}

// Every accessible name in the tree below iface, with the descriptions.
void collectNames(QAccessibleInterface *iface, QStringList &names, int depth = 0)
{
    if (!iface || depth > 30)
        return;
    if (!iface->state().invisible) {
        names << iface->text(QAccessible::Name);
        names << iface->text(QAccessible::Description);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectNames(iface->child(i), names, depth + 1);
}
} // namespace

class tst_sitequestions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { FakeEngine::install(&store()); }
    void init()
    {
        store().setFileName(QString());
        store().revoke(store().entries());
    }
    void cleanup()
    {
        TestEnv::closeAllWindows();
        store().setFileName(QString());
        store().revoke(store().entries());
    }

    // Each request with each way it ends: what the page gets, what is kept, what shows.
    void eachRequestEnds_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QByteArray>("file"); // the answers file as the program starts
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("gets");    // what the page gets
        QTest::addColumn<QString>("kept");    // the answer kept after: "", "zugelassen", "abgelehnt"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("sharing");    // "Bildschirm wird geteilt" shows after

        const QByteArray none;
        const QByteArray grantedCamera = kSite.toLatin1() + "\tcamera\tzugelassen\n";
        const QByteArray refusedCamera = kSite.toLatin1() + "\tcamera\tabgelehnt\n";
        const QByteArray grantedScreen = kSite.toLatin1() + "\tscreen\tzugelassen\n";
        const QByteArray refusedScreen = kSite.toLatin1() + "\tscreen\tabgelehnt\n";
        for (const bool main : {true, false}) {
            const char *w = main ? "main" : "secondary";
            QTest::addRow("%s: Zulassen is kept", w)
                << main << kPage << "camera" << none << "Zulassen" << "camera zugelassen behalten" << "zugelassen" << true << false;
            QTest::addRow("%s: Ablehnen is kept", w)
                << main << kPage << "camera" << none << "Ablehnen" << "camera abgelehnt behalten" << "abgelehnt" << true << false;
            QTest::addRow("%s: Esc dismisses, nothing kept", w)
                << main << kPage << "camera" << none << "Esc" << "camera abgelehnt" << "" << true << false;
            QTest::addRow("%s: screen allowed for this once, and said", w)
                << main << kPage << "screen" << none << "Zulassen" << "screen zugelassen" << "" << true << true;
            QTest::addRow("%s: screen refused and kept", w)
                << main << kPage << "screen" << none << "Ablehnen" << "screen abgelehnt behalten" << "abgelehnt" << true << false;
        }
        QTest::newRow("kept Zulassen answers at once")
            << true << kPage << "camera" << grantedCamera << "" << "camera zugelassen behalten" << "zugelassen" << false << false;
        QTest::newRow("kept Ablehnen answers at once")
            << true << kPage << "camera" << refusedCamera << "" << "camera abgelehnt behalten" << "abgelehnt" << false << false;
        QTest::newRow("a kept screen share is passed over: asked")
            << true << kPage << "screen" << grantedScreen << "Zulassen" << "screen zugelassen" << "" << true << true;
        QTest::newRow("a kept screen refusal holds")
            << true << kPage << "screen" << refusedScreen << "" << "screen abgelehnt behalten" << "abgelehnt" << false << false;
        QTest::newRow("silent window: refused, nothing kept")
            << true << kPage << "camera" << none << "silent" << "camera abgelehnt" << "" << false << false;
        QTest::newRow("a page without a host: refused unasked")
            << true << "data:text/html,<p>x</p>" << "camera" << none << "" << "camera abgelehnt" << "" << false << false;
        QTest::newRow("the document goes: refused, nothing kept")
            << true << kPage << "camera" << none << "document left" << "camera abgelehnt" << "" << true << false;
        QTest::newRow("the window closes: refused, nothing kept")
            << false << kPage << "camera" << none << "window closed" << "camera abgelehnt" << "" << true << false;
        QTest::newRow("the engine withdraws it: no answer")
            << true << kPage << "camera" << none << "withdrawn" << "" << "" << true << false;
    }
    void eachRequestEnds()
    {
        QFETCH(bool, mainWindow);
        QFETCH(QString, address);
        QFETCH(QString, feature);
        QFETCH(QByteArray, file);
        QFETCH(QString, how);
        QFETCH(QString, gets);
        QFETCH(QString, kept);
        QFETCH(bool, asked);
        QFETCH(bool, sharing);
        TestEnv env;
        RecordingUi ui;
        if (!file.isEmpty()) {
            const QString name = m_dir.filePath(QStringLiteral("website-berechtigungen.txt"));
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
            f.close();
            store().setFileName(name);
        }
        Opened o = open(mainWindow, env);
        FakeEngine *engine = o.engine;
        engine->silent = how == QLatin1String("silent");
        QStringList answers; // outlives the window and its engine
        engine->permissionLog = &answers;
        const SiteFeature f = *sitepermissions::featureFromKey(feature);
        QPointer<PermissionRequest> request = engine->raisePermission(f, address);

        SiteQuestions *questions = o.questions();
        QCOMPARE(!questions->shownQuestion().isEmpty(), asked);
        if (asked) {
            QCOMPARE(questions->shownQuestion(), sitepermissions::question(QStringLiteral("seite.example:8080"), f));
            QuestionBar *bar = questions->bar();
            QVERIFY(waitArmed(bar));
            if (how == QLatin1String("Zulassen"))
                bar->allowButton()->click();
            else if (how == QLatin1String("Ablehnen"))
                bar->denyButton()->click();
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(o.window, Qt::Key_Escape);
            else if (how == QLatin1String("document left"))
                engine->raiseDocumentLeft();
            else if (how == QLatin1String("window closed"))
                o.window->Unload();
            else if (how == QLatin1String("withdrawn"))
                request->withdraw();
        }
        QTRY_VERIFY(!request); // ended, and gone
        QCOMPARE(answers, gets.isEmpty() ? QStringList() : QStringList{gets});
        if (o.window) {
            QCOMPARE(questions->shownQuestion(), QString());
            QCOMPARE(questions->pending(), 0);
            QCOMPARE(questions->sharingLine() && questions->sharingLine()->isVisible(), sharing);
            if (sharing) {
                QCOMPARE(questions->sharingLine()->text(), QStringLiteral("Bildschirm wird geteilt"));
                // It says so until the document goes.
                engine->raiseDocumentLeft();
                QVERIFY(!questions->sharingLine()->isVisible());
            }
        }
        const auto answer = store().answer(kSite, f);
        QCOMPARE(answer ? (*answer ? QStringLiteral("zugelassen") : QStringLiteral("abgelehnt")) : QString(), kept);
        QCOMPARE(ui.boxes.size(), 0);
    }

    // A page that times a question under the user's click: a press on the page, a double click
    // whose second press lands on the bar, a key held ready: none of them answers.
    void theBarResistsAClickAimedElsewhere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click as the question appears") << "click";
        QTest::newRow("Space on the focused button") << "space";
        QTest::newRow("the next question under the same click") << "next question";
    }
    void theBarResistsAClickAimedElsewhere()
    {
        QFETCH(QString, how);
        TestEnv env;
        RecordingUi ui;
        Opened o = open(false, env);
        FakeEngine *engine = o.engine;
        engine->raisePermission(SiteFeature::Notifications, kPage);
        QuestionBar *bar = o.questions()->bar();
        QVERIFY(bar && bar->isVisible());
        if (how == QLatin1String("next question")) {
            engine->raisePermission(SiteFeature::Camera, kPage);
            QVERIFY(waitArmed(bar));
            QTest::mouseClick(bar->denyButton(), Qt::LeftButton); // the first press answers the first
            QCOMPARE(engine->permissionAnswers, QStringList{QStringLiteral("notifications abgelehnt behalten")});
            QVERIFY(o.questions()->shownQuestion().contains(QStringLiteral("Kamera")));
        }
        QVERIFY(!bar->isArmed());
        const int before = int(engine->permissionAnswers.size());
        if (how == QLatin1String("space")) {
            bar->allowButton()->setFocus();
            QTest::keyClick(bar->allowButton(), Qt::Key_Space);
        } else {
            QTest::mouseClick(bar->allowButton(), Qt::LeftButton);
            QTest::mouseDClick(bar->allowButton(), Qt::LeftButton);
        }
        QCOMPARE(engine->permissionAnswers.size(), before);
        QVERIFY(bar->isVisible());
        // Once the interval has passed, the user's own click counts.
        QVERIFY(waitArmed(bar));
        QTest::mouseClick(bar->allowButton(), Qt::LeftButton);
        QCOMPARE(engine->permissionAnswers.size(), before + 1);
        QVERIFY(engine->permissionAnswers.constLast().endsWith(QStringLiteral("zugelassen behalten")));
        QVERIFY(SiteQuestions::armDelayMs() >= qMax(500, QApplication::doubleClickInterval()));
    }

    // The same question twice gets one answer for both; another waits behind them.
    void theSameQuestionIsAnsweredOnce()
    {
        TestEnv env;
        RecordingUi ui;
        Opened o = open(true, env);
        FakeEngine *engine = o.engine;
        engine->raisePermission(SiteFeature::Camera, kPage);
        engine->raisePermission(SiteFeature::Location, kPage);
        engine->raisePermission(SiteFeature::Camera, kPage);
        QCOMPARE(o.questions()->pending(), 3);
        QVERIFY(waitArmed(o.questions()->bar()));
        o.questions()->bar()->allowButton()->click();
        QCOMPARE(engine->permissionAnswers,
                 (QStringList{QStringLiteral("camera zugelassen behalten"), QStringLiteral("camera zugelassen behalten")}));
        QCOMPARE(o.questions()->pending(), 1);
        QVERIFY(o.questions()->shownQuestion().contains(QStringLiteral("Standort")));
    }

    // Esc does the first of its steps that applies, in both windows: the page on the whole
    // screen back into its window, else the question dismissed, else the page stopped.
    void escapeDoesOneStep_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("question");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("pendingAfter");
        for (const bool main : {true, false}) {
            const char *w = main ? "main" : "secondary";
            QTest::addRow("%s: full screen and a question", w) << main << true << true << "ExitFullScreen" << 1;
            QTest::addRow("%s: a question", w) << main << false << true << "" << 0;
            QTest::addRow("%s: nothing else", w) << main << false << false << "Stop" << 0;
        }
    }
    void escapeDoesOneStep()
    {
        QFETCH(bool, mainWindow);
        QFETCH(bool, fullScreen);
        QFETCH(bool, question);
        QFETCH(QString, call);
        QFETCH(int, pendingAfter);
        TestEnv env;
        RecordingUi ui;
        Opened o = open(mainWindow, env);
        QWidget screen;
        if (fullScreen) {
            screen.show();
            o.engine->raiseFullScreen(&screen);
        }
        if (question)
            o.engine->raisePermission(SiteFeature::Camera, kPage);
        o.engine->calls.clear();
        o.tools->escape();
        const QStringList relevant = o.engine->calls.filter(QRegularExpression(QStringLiteral("^(ExitFullScreen|Stop)$")));
        QCOMPARE(relevant, call.isEmpty() ? QStringList() : QStringList{call});
        QCOMPARE(o.questions()->pending(), pendingAfter);
        QCOMPARE(o.engine->permissionAnswers, question && !fullScreen ? QStringList{QStringLiteral("camera abgelehnt")} : QStringList());
        o.engine->raiseFullScreen(nullptr);
    }

    // A question asked while the page is on the whole screen shows there, and is still there
    // to answer in the window once the page is back.
    void aQuestionOutlivesTheWholeScreen()
    {
        TestEnv env;
        RecordingUi ui;
        Opened o = open(false, env);
        auto *screen = new QWidget;
        screen->resize(800, 600);
        screen->show();
        o.engine->raiseFullScreen(screen);
        o.engine->raisePermission(SiteFeature::Camera, kPage);
        QuestionBar *bar = o.questions()->bar();
        QCOMPARE(bar->window(), screen);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->width(), 800);
        o.engine->raiseFullScreen(nullptr);
        delete screen; // the engine's window over the screen goes
        QVERIFY(o.questions()->bar());
        bar = o.questions()->bar();
        QCOMPARE(bar->window(), o.window.data());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry().top(), o.engine->widget()->geometry().top());
        QCOMPARE(bar->width(), o.engine->widget()->width());
        QVERIFY(waitArmed(bar));
        bar->allowButton()->click();
        QCOMPARE(o.engine->permissionAnswers, QStringList{QStringLiteral("camera zugelassen behalten")});
    }

    // The question without a mouse: F6 moves into the bar (not before the bar takes keys does
    // a key answer), Tab goes from button to button, Esc dismisses; the question and its buttons
    // are in the window's accessibility tree under their names.
    void reachedWithTheKeyboardAndNamed_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("main window") << true;
        QTest::newRow("secondary window") << false;
    }
    void reachedWithTheKeyboardAndNamed()
    {
        QFETCH(bool, mainWindow);
        TestEnv env;
        RecordingUi ui;
        Opened o = open(mainWindow, env);
        o.engine->widget()->setFocus();
        o.engine->raisePermission(SiteFeature::Location, kPage);
        QuestionBar *bar = o.questions()->bar();
        // The focus stays where the user had it: keys typed into the page answer nothing.
        QVERIFY(!bar->isAncestorOf(QApplication::focusWidget()));

        QStringList names;
        collectNames(QAccessible::queryAccessibleInterface(o.window.data()), names);
        const QString question = QStringLiteral("seite.example:8080 möchte Ihren Standort verwenden.");
        QVERIFY2(names.contains(QStringLiteral("Zulassen")) && names.contains(QStringLiteral("Ablehnen"))
                     && names.contains(question),
                 qPrintable(names.join(QLatin1Char('|'))));

        QVERIFY(waitArmed(bar));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), bar->denyButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), bar->allowButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar->denyButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(o.engine->permissionAnswers, QStringList{QStringLiteral("location abgelehnt")});
        QVERIFY(!bar->isVisible());
        // The focus goes back to the page, not somewhere in the window.
        QCOMPARE(QApplication::focusWidget(), o.engine->widget());
        // With no question, F6 goes to the address box as before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == o.address || o.address->isAncestorOf(focus)));
    }

    // "Website-Berechtigungen…" removes the answer the user chose, by its site and feature,
    // also when the list in the store changed after the dialog listed it.
    void removedByWhatTheRowSays()
    {
        RecordingUi ui;
        store().remember(QStringLiteral("http://a.example"), SiteFeature::Camera, true);
        store().remember(QStringLiteral("http://b.example"), SiteFeature::Location, false);
        PermissionsDialog dialog(store(), test::runtime().ui.boxes(), nullptr);
        QCOMPARE(dialog.answerList->topLevelItemCount(), 2);
        // Another window changes the answers while the list is open.
        store().revoke({{QStringLiteral("http://a.example"), SiteFeature::Camera, true}});
        store().remember(QStringLiteral("http://c.example"), SiteFeature::Notifications, true);
        QTreeWidgetItem *b = dialog.answerList->topLevelItem(1);
        QCOMPARE(b->text(0), QStringLiteral("http://b.example"));
        b->setSelected(true);
        dialog.removeButton->click();
        QCOMPARE(store().entries(),
                 (QList<SitePermissions::Entry>{{QStringLiteral("http://c.example"), SiteFeature::Notifications, true}}));
        QCOMPARE(dialog.answerList->topLevelItemCount(), 1);
    }
};

ZARVO_WINDOWS_TEST_MAIN(tst_sitequestions)
#include "tst_sitequestions.moc"
