// The browser keys of both window kinds with the scripted engine: each runs what the button or
// menu entry for the same command runs, with the same failure handling.

#include "chrome/findwindow.h"
#include "browser/frmMain.h"
#include "chrome/browsertools.h"
#include "chrome/pagezoom.h"
#include "forms/controls.h"
#include "secondary/frmBrowser.h"
#include "support/fakeengine.h"
#include "support/mainwindow.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/windowsmain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>
#include <QLineEdit>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace zarvo;
using namespace zarvo::test;

namespace {
const QString kStart = QStringLiteral("http://start.example/");

enum class Kind { Main, Secondary };

struct Opened
{
    Form *window = nullptr;
    FakeEngine *engine = nullptr;
    QWidget *address = nullptr; // the address box
    QLineEdit *edit = nullptr;  // its edit field
};

Opened open(Kind kind)
{
    Opened o;
    if (kind == Kind::Main) {
        frmMain *w = loadStartupWindow();
        w->Show();
        o = {w, static_cast<FakeEngine *>(w->WebBrowser1), w->Text1, w->Text1};
    } else {
        auto *w = new frmBrowser(test::runtime());
        w->StartingAddress = kStart;
        w->Show();
        o = {w, static_cast<FakeEngine *>(w->brwWebBrowser), w->cboAddress, w->cboAddress->lineEdit()};
    }
    o.window->activateWindow();
    return o;
}

// Where the window shows its page title: the main window's fourth status bar panel, the
// secondary window's caption.
QString titlePlace(const Opened &o)
{
    if (auto *w = qobject_cast<frmMain *>(o.window))
        return w->sbStatusBar->panelText(4);
    return o.window->windowTitle();
}

PageZoom *zoomOf(const Opened &o)
{
    if (auto *w = qobject_cast<frmMain *>(o.window))
        return w->tools->zoom();
    return static_cast<frmBrowser *>(o.window)->tools->zoom();
}

FindWindow *findOf(const Opened &o)
{
    if (auto *w = qobject_cast<frmMain *>(o.window))
        return w->tools->findWindow();
    return static_cast<frmBrowser *>(o.window)->tools->findWindow();
}

void wheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}
} // namespace

class tst_keys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeEngine::install(); }

    void keysRunTheCommands_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<bool>("fromAddressBox");
        QTest::addColumn<QString>("call");
        struct Row
        {
            const char *name;
            QKeyCombination key;
            QString main;
            QString secondary;
        };
        const Row rows[] = {
            {"F5", QKeyCombination(Qt::Key_F5), "Refresh", "Refresh"},
            {"Ctrl+R", QKeyCombination(Qt::ControlModifier, Qt::Key_R), "Refresh", "Refresh"},
            {"Alt+Left", QKeyCombination(Qt::AltModifier, Qt::Key_Left), "GoBack", "GoBack"},
            {"Alt+Right", QKeyCombination(Qt::AltModifier, Qt::Key_Right), "GoForward", "GoForward"},
            // The main window's "Startseite" opens its start address; the secondary window's
            // toolbar button the engine's home page.
            {"Alt+Home", QKeyCombination(Qt::AltModifier, Qt::Key_Home), "Navigate:" + kStart, "GoHome"},
            {"Esc", QKeyCombination(Qt::Key_Escape), "Stop", "Stop"},
        };
        for (const Row &r : rows) {
            for (bool fromBox : {false, true}) {
                const char *where = fromBox ? "address box" : "page";
                QTest::addRow("main %s from %s", r.name, where) << Kind::Main << r.key << fromBox << r.main;
                QTest::addRow("secondary %s from %s", r.name, where) << Kind::Secondary << r.key << fromBox << r.secondary;
            }
        }
    }

    void keysRunTheCommands()
    {
        QFETCH(Kind, kind);
        QFETCH(QKeyCombination, key);
        QFETCH(bool, fromAddressBox);
        QFETCH(QString, call);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened o = open(kind);
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        QWidget *target = fromAddressBox ? o.address : o.engine->widget();
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        o.engine->calls.clear();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QCOMPARE(o.engine->calls.filter(QRegularExpression(QStringLiteral("^(?!Silent)"))), QStringList{call});
        QCOMPARE(ui.beeps, 0);
    }

    // Both windows bind every key of the one key table, each once, and no other key of theirs
    // (beside Esc and the access keys of their buttons) runs a command.
    void bothWindowsBindTheKeyTable_data() { zoomKeysStepAndShowTheLevel_data(); }
    void bothWindowsBindTheKeyTable()
    {
        QFETCH(Kind, kind);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened o = open(kind);
        QList<QKeySequence> bound;
        for (const QShortcut *shortcut : o.window->findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly))
            bound.append(shortcut->key());
        QList<QKeySequence> table{QKeySequence(Qt::Key_Escape)};
        for (const BrowserTools::KeyRow &row : BrowserTools::keyTable()) {
            QVERIFY2(!row.keys().isEmpty(), row.name);
            for (const QKeySequence &key : row.keys()) {
                QVERIFY2(!table.contains(key), qPrintable(key.toString() + QStringLiteral(" twice in the table")));
                table.append(key);
                QCOMPARE(bound.count(key), 1);
            }
        }
        for (const QKeySequence &key : bound)
            QVERIFY2(table.contains(key), qPrintable(key.toString() + QStringLiteral(" bound outside the table")));
    }

    // A step back or forward that the engine refuses beeps in the main window, as its
    // "Zurück" button does, and passes silently in the secondary window, as its toolbar does.
    void refusedStepsFailAsTheButtons_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("beeps");
        QTest::newRow("main") << Kind::Main << 2;
        QTest::newRow("secondary") << Kind::Secondary << 0;
    }

    void refusedStepsFailAsTheButtons()
    {
        QFETCH(Kind, kind);
        QFETCH(int, beeps);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened o = open(kind);
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        o.engine->widget()->setFocus();
        o.engine->failGoBack = true;
        o.engine->failGoForward = true;
        QTest::keyClick(o.engine->widget(), Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(o.engine->widget(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(ui.beeps, beeps);
        QCOMPARE(ui.boxes.size(), 0);
        QVERIFY(o.window->isVisible());
        o.engine->failGoBack = false;
        QTest::keyClick(o.engine->widget(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(ui.beeps, beeps);
        QCOMPARE(o.engine->calls.count(QStringLiteral("GoBack")), 2);
    }

    void addressKeysSelectTheAddress_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QKeyCombination>("key");
        QTest::newRow("main Ctrl+L") << Kind::Main << QKeyCombination(Qt::ControlModifier, Qt::Key_L);
        QTest::newRow("main F6") << Kind::Main << QKeyCombination(Qt::Key_F6);
        QTest::newRow("secondary Ctrl+L") << Kind::Secondary << QKeyCombination(Qt::ControlModifier, Qt::Key_L);
        QTest::newRow("secondary F6") << Kind::Secondary << QKeyCombination(Qt::Key_F6);
    }

    void addressKeysSelectTheAddress()
    {
        QFETCH(Kind, kind);
        QFETCH(QKeyCombination, key);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened o = open(kind);
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        QLineEdit *edit = o.edit;
        QVERIFY(edit);
        edit->setText(QStringLiteral("http://seite.example/pfad"));
        edit->deselect();
        o.engine->widget()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), o.engine->widget());
        QTest::keyClick(o.engine->widget(), key.key(), key.keyboardModifiers());
        QTRY_COMPARE(QApplication::focusWidget(), o.address);
        QCOMPARE(edit->selectedText(), QStringLiteral("http://seite.example/pfad"));
        // Typing now replaces the whole address.
        QTest::keyClicks(edit, QStringLiteral("neu"));
        QCOMPARE(edit->text(), QStringLiteral("neu"));
    }

    void zoomKeysStepAndShowTheLevel_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("main") << Kind::Main;
        QTest::newRow("secondary") << Kind::Secondary;
    }

    // The level shows where the title is, then the title comes back; each window zooms alone.
    void zoomKeysStepAndShowTheLevel()
    {
        QFETCH(Kind, kind);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened other = open(kind);
        Opened o = open(kind);
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        o.engine->locationName = QStringLiteral("Seitentitel");
        o.engine->raiseDocumentComplete(kStart);
        o.engine->raiseLoadFinished();
        QTRY_COMPARE(titlePlace(o), QStringLiteral("Seitentitel"));
        QWidget *page = o.engine->widget();
        page->setFocus();
        o.engine->calls.clear();

        QTest::keyClick(page, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(o.engine->zoom, 1.10);
        QCOMPARE(titlePlace(o), QStringLiteral("Zoom: 110 %"));
        QTest::keyClick(page, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(titlePlace(o), QStringLiteral("Zoom: 125 %"));
        QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(page, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(titlePlace(o), QStringLiteral("Zoom: 90 %"));
        wheel(page, 120, Qt::ControlModifier);
        QCOMPARE(titlePlace(o), QStringLiteral("Zoom: 100 %"));
        wheel(page, 120, Qt::ControlModifier);
        QCOMPARE(o.engine->zoom, 1.10);
        wheel(page, -120, Qt::NoModifier); // scrolling alone does not zoom
        QCOMPARE(o.engine->zoom, 1.10);
        QCOMPARE(other.engine->zoom, 1.0);

        QSignalSpy restored(zoomOf(o), &PageZoom::titleRestored);
        QVERIFY(restored.wait(PageZoom::kShowMs * 4));
        QCOMPARE(titlePlace(o), QStringLiteral("Seitentitel"));

        QTest::keyClick(page, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(o.engine->zoom, 1.0);
        QCOMPARE(titlePlace(o), QStringLiteral("Zoom: 100 %"));
        QVERIFY(restored.wait(PageZoom::kShowMs * 4));
        QCOMPARE(titlePlace(o), QStringLiteral("Seitentitel"));
    }

    // Ctrl+F opens the window, a text asks the engine, the count shows; F3 and Shift+F3 go on
    // and back; Esc closes the window and clears the marks.
    void findWindowAsksTheEngine()
    {
        QFETCH(Kind, kind);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened o = open(kind);
        QVERIFY(QTest::qWaitForWindowActive(o.window));
        QWidget *page = o.engine->widget();
        page->setFocus();
        o.engine->findActive = 3;
        o.engine->findMatches = 12;
        QTest::keyClick(page, Qt::Key_F3); // nothing to look for yet: the window opens
        FindWindow *find = findOf(o);
        QVERIFY(find && find->isVisible());
        QCOMPARE(find->windowTitle(), QStringLiteral("Suchen"));
        QCOMPARE(find->nextButton->text().remove(QLatin1Char('&')), QStringLiteral("Weitersuchen"));
        QCOMPARE(find->previousButton->text().remove(QLatin1Char('&')), QStringLiteral("Zurück"));
        QCOMPARE(find->caseBox->text().remove(QLatin1Char('&')), QStringLiteral("Groß-/Kleinschreibung"));
        o.engine->calls.clear();
        QTest::keyClicks(find->textEdit, QStringLiteral("ab"));
        QCOMPARE(o.engine->calls, (QStringList{"Find:a,0,0", "Find:ab,0,0"}));
        QCOMPARE(find->countLabel->text(), QStringLiteral("3 von 12 Treffern"));
        find->hide();
        o.engine->calls.clear();
        QTest::keyClick(page, Qt::Key_F3);
        QTest::keyClick(page, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(o.engine->calls, (QStringList{"Find:ab,0,0", "Find:ab,1,0"}));
        QVERIFY(find->isVisible());
        o.engine->findMatches = 0;
        find->caseBox->setChecked(true);
        QCOMPARE(find->countLabel->text(), QStringLiteral("Nicht gefunden"));
        o.engine->calls.clear();
        find->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), find);
        QTest::keyClick(find->textEdit, Qt::Key_Escape);
        QVERIFY(!find->isVisible());
        QCOMPARE(o.engine->calls, QStringList{"Find:,0,0"});
        QCOMPARE(ui.beeps, 0);
    }

    void findWindowAsksTheEngine_data() { zoomKeysStepAndShowTheLevel_data(); }

    // What a screen reader hears for each control it can reach: never a nameless control.
    void everyControlHasAnAccessibleName_data() { zoomKeysStepAndShowTheLevel_data(); }

    void everyControlHasAnAccessibleName()
    {
        QFETCH(Kind, kind);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened o = open(kind);
        QHash<QString, QString> expected;
        if (auto *w = qobject_cast<frmMain *>(o.window)) {
            expected = {{"Check1", "Keine Fehlermeldungen"}, {"Text1", "Adresse"},
                        {"Command6", "Zurück"}, {"Command7", "Aktualisieren"}, {"Command1", "OK"}};
        } else {
            auto *b = static_cast<frmBrowser *>(o.window);
            // On this platform a combo box is read by its text and labelled by its buddy.
            QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(b->cboAddress->lineEdit());
            QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Adresse"));
            bool labelled = false;
            for (const auto &relation : QAccessible::queryAccessibleInterface(b->cboAddress)->relations(QAccessible::Label))
                labelled = labelled || relation.first->object() == b->lblAddress;
            QVERIFY(labelled);
            for (QAction *a : b->tbToolBar->actions())
                b->tbToolBar->widgetForAction(a)->setObjectName(QStringLiteral("button") + a->data().toString());
            expected.insert(QStringLiteral("buttonBack"), QStringLiteral("Zurück"));
            expected.insert(QStringLiteral("buttonSearch"), QStringLiteral("Durchsuchen"));
        }
        // The find window's controls too.
        QTest::keyClick(o.engine->widget(), Qt::Key_F, Qt::ControlModifier);
        QList<QWidget *> reachable = o.window->findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *widget : reachable) {
            const bool control = widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(widget);
            if (!control || !widget->isVisible() || widget->focusProxy())
                continue;
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(node);
            const QString name = node->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName() + QLatin1Char(' ') + widget->metaObject()->className()));
            if (expected.contains(widget->objectName()))
                QCOMPARE(name, expected.value(widget->objectName()));
            ++checked;
        }
        QVERIFY(checked >= expected.size() + 4);
    }

    void zoomStopsAtItsEnds()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        Opened o = open(Kind::Main);
        for (int i = 0; i < 30; ++i)
            zoomOf(o)->zoomIn();
        QCOMPARE(o.engine->zoom, 5.0);
        for (int i = 0; i < 30; ++i)
            zoomOf(o)->zoomOut();
        QCOMPARE(o.engine->zoom, 0.25);
        // A level between the steps (set by the page itself) goes on to the next step.
        o.engine->zoom = 1.17;
        zoomOf(o)->zoomIn();
        QCOMPARE(o.engine->zoom, 1.25);
        o.engine->zoom = 1.17;
        zoomOf(o)->zoomOut();
        QCOMPARE(o.engine->zoom, 1.10);
    }
};

ZARVO_WINDOWS_TEST_MAIN(tst_keys)
#include "tst_keys.moc"
