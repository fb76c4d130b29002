// The secondary browser window with the scripted engine: how the main window opens it, its
// caption while busy, the address box, the toolbar and the layout when resized.

#include "app/module1.h"
#include "browser/frmMain.h"
#include "forms/twips.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/fakeengine.h"
#include "support/mainwindow.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace zarvo;
using namespace zarvo::test;

namespace {
// Runs the secondary window against a scripted engine and checks the calls it logs, the caption,
// the timer and the child geometry. A fresh environment and start-up window are built around each
// test, and the tests open secondary windows through that window's menu or its Command5 button.
// They set the engine's state by hand, let the event loop run so that the 5 ms timer can poll it,
// then compare the whole call list, so an extra navigation fails as surely as a missing one. Where
// only a later action matters, the log is cleared or the start address emptied first.
const QString kStart = QStringLiteral("http://start.example/");



QList<frmBrowser *> secondaryWindows()
{
    QList<frmBrowser *> out;
    for (int i = 0; i < WindowList::Count(test::runtime()); ++i) {
        if (auto *b = qobject_cast<frmBrowser *>(WindowList::Item(test::runtime(), i)))
            out.append(b);
    }
    return out;
}

// Opens a window through "&weiteres Web Browser - Fenster" of the main window.
frmBrowser *openFromViewMenu(frmMain *opener)
{
    // Counted before the menu fires: anything but exactly one more window gives null, and the
    // callers' QVERIFY(w) then ends the test instead of using an older window.
    const int before = secondaryWindows().size();
    opener->mnuViewBrowser->trigger();
    const QList<frmBrowser *> all = secondaryWindows();
    return all.size() == before + 1 ? all.last() : nullptr;
}

// Reads the drop-down entries only. Text typed into the edit field does not show up here unless it
// was added as an item.
QStringList listEntries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// filter() matches substrings, so an entry is kept wherever "Silent:" stands in it.
QStringList silentCalls(const FakeEngine *engine)
{
    return engine->calls.filter(QStringLiteral("Silent:"));
}
} // namespace

class tst_secondary : public QObject
{
    Q_OBJECT

    TestEnv *env = nullptr;
    RecordingUi *ui = nullptr;
    // Not deleted in cleanup(): it closes with the other windows when env goes, and the pointer is
    // only reset.
    frmMain *startup = nullptr;

private slots:
    // Runs once, ahead of the first init(), so the engine is in place before any window is
    // created.
    void initTestCase() { FakeEngine::install(); }

    // Runs before each test and each data row. The start address file must be written before the
    // start-up window loads, as its address is what the secondary windows later open.
    void init()
    {
        env = new TestEnv;
        ui = new RecordingUi;
        env->writeStartSite(kStart.toLatin1() + "\r\n");
        startup = loadStartupWindow();
        startup->Show();
    }

    // Runs even after a failed check has left a test early, so tests need not close their windows
    // themselves.
    void cleanup()
    {
        delete ui;
        delete env; // closes every window still open
        ui = nullptr;
        env = nullptr;
        startup = nullptr;
    }

    void layoutMatchesTheTables()
    {
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        // At 15 twips to the pixel this is 689 by 583 pixels.
        QCOMPARE(w->client()->size(), QSize(twips::px(10335), twips::px(8745)));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(w->maximumWidth() > w->width()); // the user can resize it
        QVERIFY(!w->windowIcon().isNull());

        QCOMPARE(w->tbToolBar->geometry(), QRect(0, 0, w->client()->width(), twips::px(540)));
        // The strips join without a gap: the toolbar ends at 540 twips (36 pixels), the address
        // strip ends at 540 + 675 = 1215 (81 pixels), and the engine starts there.
        QCOMPARE(w->picAddress->geometry(), QRect(0, twips::px(540), w->client()->width(), twips::px(675)));
        QCOMPARE(w->lblAddress->text(), QStringLiteral("&Adresse:"));
        QCOMPARE(w->lblAddress->buddy(), w->cboAddress);
        QCOMPARE(w->lblAddress->geometry(), QRect(twips::px(45), twips::px(60), twips::px(3075), twips::px(255)));
        QVERIFY(w->cboAddress->isEditable());
        QCOMPARE(w->cboAddress->insertPolicy(), QComboBox::NoInsert);
        // Moved by the load handler below the label, and as wide as the window allows.
        QCOMPARE(w->cboAddress->pos(), QPoint(twips::px(50), twips::px(60 + 255 + 15)));
        // A margin of 50 twips on either side: 10335 - 100 = 10235 twips, rounded to 682 pixels.
        QCOMPARE(w->cboAddress->width(), twips::px(10335 - 100));
        QCOMPARE(w->brwWebBrowser->widget()->geometry(),
                 QRect(twips::px(50), twips::px(1215), twips::px(10335 - 100), twips::px(8745 - 1215 - 100)));
        // In milliseconds. The 30 ms waits in later tests leave room for several ticks, so they
        // would show a timer that wrongly runs.
        QCOMPARE(w->timTimer->interval(), 5);

        QStringList keys, tips;
        for (QAction *a : w->tbToolBar->actions()) {
            keys << a->data().toString();
            tips << a->toolTip();
            QVERIFY2(!a->icon().pixmap(24, 24).isNull(), qPrintable(a->data().toString())); // never blank
            QVERIFY(a->text().isEmpty());
            QWidget *button = w->tbToolBar->widgetForAction(a);
            QVERIFY(button);
            QCOMPARE(button->size(), QSize(31, 30));
            QVERIFY(button->isVisible() && button->isEnabled());
        }
        // Compared as a list, so the order on the toolbar counts too. The keys are also what
        // Buttons() looks up in the tests below.
        QCOMPARE(keys, (QStringList{"Back", "Forward", "Stop", "Refresh", "Home", "Search"}));
        QCOMPARE(tips, (QStringList{"Zurück", "Weiter", "Anhalten", "Aktualisieren", "Startseite", "Durchsuchen"}));
        QCOMPARE(w->tbToolBar->iconSize(), QSize(24, 24));
        QCOMPARE(w->tbToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void viewMenuWindowOpensTheStartAddress()
    {
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        FakeEngine *engine = engineOf<FakeEngine>(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->cboAddress->currentText(), kStart);
        QCOMPARE(listEntries(w->cboAddress), QStringList{kStart});
        // The whole log is compared: opening navigates exactly once and makes no other logged
        // call.
        QCOMPARE(engine->calls, QStringList{QStringLiteral("Navigate:") + kStart});
        QVERIFY(w->timTimer->isActive());
        QCOMPARE(w->windowTitle(), QString());

        // Set before the event loop runs again. A tick that found the engine idle would take the
        // title and stop the timer, and the busy caption would never appear.
        engine->busy = true;
        engine->locationName = QStringLiteral("Startseite Titel");
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Bearbeiten..."));
        QVERIFY(w->timTimer->isActive());
        engine->busy = false;
        // The first tick that finds the engine idle puts the page title in the caption and ends
        // the polling.
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Startseite Titel"));
        QVERIFY(!w->timTimer->isActive());
        QVERIFY(silentCalls(engine).isEmpty()); // the engine's own dialogs stay on
        QVERIFY(ui->events.isEmpty());
    }

    void viewMenuWindowWithEmptyStartAddress()
    {
        // Cleared after the start-up window has loaded: the menu uses the value held at the moment
        // of opening, not the one from the file.
        startup->Startadresse.clear();
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        QVERIFY(engineOf<FakeEngine>(w)->calls.isEmpty());
        QCOMPARE(w->cboAddress->currentText(), QString());
        QCOMPARE(w->cboAddress->count(), 0);
        QVERIFY(!w->timTimer->isActive());
        QCOMPARE(w->windowTitle(), QString());
    }

    void sharedWindowLoadsEmptyAndFollowsDownloads()
    {
        startup->Text1->setText(QStringLiteral("http://zweites.example/"));
        QTest::mouseClick(startup->Command5, Qt::LeftButton);
        const QList<frmBrowser *> opened = secondaryWindows();
        QCOMPARE(opened.size(), 1);
        frmBrowser *w = opened.first();
        FakeEngine *engine = engineOf<FakeEngine>(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->cboAddress->currentText(), QString());
        QCOMPARE(w->cboAddress->count(), 0);
        QVERIFY(!w->timTimer->isActive());
        // The page is opened although the address box stays empty and the timer idle, unlike in a
        // window from the view menu.
        QCOMPARE(engine->calls, QStringList{QStringLiteral("Navigate:http://zweites.example/")});

        // Without the timer the caption changes only at the end of a download.
        engine->busy = true;
        engine->locationName = QStringLiteral("Zweite Seite");
        // Long enough for about six ticks, had the timer been running.
        zarvo::test::wait(30);
        QCOMPARE(w->windowTitle(), QString());
        engine->raiseLoadFinished();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zweite Seite"));
        QVERIFY(!w->timTimer->isActive());

        // A second click reuses the same window.
        startup->Text1->setText(QStringLiteral("http://dritte.example/"));
        QTest::mouseClick(startup->Command5, Qt::LeftButton);
        // Comparing the full list shows both that the window is the same one and that no second
        // one was opened.
        QCOMPARE(secondaryWindows(), QList<frmBrowser *>{w});
        QCOMPARE(engine->calls.last(), QStringLiteral("Navigate:http://dritte.example/"));
        QVERIFY(silentCalls(engine).isEmpty());
    }

    void enterOpensTheTypedTextWithoutListingIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("new address") << QStringLiteral("http://getippt.example/seite");
        // The typed text equals a list entry here, so Enter and the list could both react; still
        // only one navigation may result.
        QTest::newRow("the listed address") << kStart;
        QTest::newRow("blanks kept") << QStringLiteral("  beliebiger Text ");
    }

    void enterOpensTheTypedTextWithoutListingIt()
    {
        QFETCH(QString, typed);
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        FakeEngine *engine = engineOf<FakeEngine>(w);
        // Drops the navigation made on opening, and the timer is stopped below, so that whatever
        // is seen later comes from the Enter key.
        engine->calls.clear();
        w->timTimer->stop();

        // Keys go to the box, as the focus gives them, not to its inner edit field.
        w->cboAddress->lineEdit()->clear();
        QTest::keyClicks(w->cboAddress, typed);
        QVERIFY(engine->calls.isEmpty()); // other keys only type
        QTest::keyClick(w->cboAddress, Qt::Key_Return);

        QCOMPARE(engine->calls, QStringList{QStringLiteral("Navigate:") + typed}); // once, unchanged
        QCOMPARE(listEntries(w->cboAddress), QStringList{kStart});
        // The text stays in the edit field even though the list does not take it up.
        QCOMPARE(w->cboAddress->currentText(), typed);
        QVERIFY(w->timTimer->isActive());
    }

    void pickingTheListEntryOpensIt()
    {
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        FakeEngine *engine = engineOf<FakeEngine>(w);
        engine->calls.clear();
        w->timTimer->stop();
        // The box shows something other than the entry, so the navigation checked below must come
        // from the picked entry and not from the edit text.
        w->cboAddress->setEditText(QStringLiteral("anderes"));
        w->cboAddress->showPopup();
        QAbstractItemView *list = w->cboAddress->view();
        QTRY_VERIFY(list->isVisible());
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the view itself.
        const QRect entry = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(engine->calls, QStringList{QStringLiteral("Navigate:") + kStart});
        QVERIFY(w->timTimer->isActive());
    }

    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("timerRuns");
        QTest::newRow("Back") << QStringLiteral("Back") << QStringLiteral("GoBack") << true;
        QTest::newRow("Forward") << QStringLiteral("Forward") << QStringLiteral("GoForward") << true;
        QTest::newRow("Refresh") << QStringLiteral("Refresh") << QStringLiteral("Refresh") << true;
        QTest::newRow("Home") << QStringLiteral("Home") << QStringLiteral("GoHome") << true;
        QTest::newRow("Search") << QStringLiteral("Search") << QStringLiteral("GoSearch") << true;
        // The one row without a running timer: Stop takes the title at once and leaves nothing to
        // poll for, as stopShowsTheTitleAtOnce() checks.
        QTest::newRow("Stop") << QStringLiteral("Stop") << QStringLiteral("Stop") << false;
    }

    void toolbarButtons()
    {
        QFETCH(QString, key);
        QFETCH(QString, call);
        QFETCH(bool, timerRuns);
        // With no start address the window opens with an empty log and an idle timer, so both
        // results below are due to the button alone.
        startup->Startadresse.clear();
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        FakeEngine *engine = engineOf<FakeEngine>(w);
        // Keeps the timer alive for the check: a tick during the click that found the engine idle
        // would stop it.
        engine->busy = true;
        QAction *button = w->Buttons(key);
        QVERIFY(button);
        QTest::mouseClick(w->tbToolBar->widgetForAction(button), Qt::LeftButton);
        QCOMPARE(engine->calls, QStringList{call});
        QCOMPARE(w->timTimer->isActive(), timerRuns);
        QVERIFY(ui->events.isEmpty());
    }

    void backOnTheFirstPageDoesNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Back") << QStringLiteral("Back");
        QTest::newRow("Forward") << QStringLiteral("Forward");
    }

    void backOnTheFirstPageDoesNothing()
    {
        QFETCH(QString, key);
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        FakeEngine *engine = engineOf<FakeEngine>(w);
        engine->locationName = QStringLiteral("Erste Seite");
        // Waits until the polling begun on opening is over; otherwise one of its ticks could
        // overwrite the caption set next.
        QTRY_VERIFY(!w->timTimer->isActive());
        // A marker text: only a fresh tick after the click can turn it back into the page title.
        w->setWindowTitle(QStringLiteral("vorher"));
        engine->calls.clear();
        engine->failGoBack = true;
        engine->failGoForward = true;

        w->Buttons(key)->trigger();
        // The engine is asked once and refuses; the refusal reaches the user neither as a beep nor
        // as a box.
        QCOMPARE(engine->calls.size(), 1);
        QCOMPARE(ui->beeps, 0);
        QVERIFY(ui->events.isEmpty());
        QVERIFY(w->timTimer->isActive()); // started by the click all the same
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Erste Seite"));
        QVERIFY(!w->timTimer->isActive());
    }

    void stopShowsTheTitleAtOnce()
    {
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        FakeEngine *engine = engineOf<FakeEngine>(w);
        engine->busy = true;
        engine->locationName = QStringLiteral("Halb geladen");
        // Waits for a real busy tick first, so that Stop has a caption to replace.
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Bearbeiten..."));

        w->Buttons(QStringLiteral("Stop"))->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("Halb geladen"));
        QVERIFY(!w->timTimer->isActive());
        QVERIFY(engine->calls.contains(QStringLiteral("Stop")));
        zarvo::test::wait(30); // the engine still says busy: no tick may bring "Bearbeiten..." back
        QCOMPARE(w->windowTitle(), QStringLiteral("Halb geladen"));
    }

    void viewMenuWindowsOpenAtTheSamePlace()
    {
        frmBrowser *first = openFromViewMenu(startup);
        frmBrowser *second = openFromViewMenu(startup);
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        // 143 and 86 pixels, measured at the client area and not at the frame. The second window
        // is not shifted against the first.
        const QPoint place(twips::px(2145), twips::px(1290));
        QCOMPARE(first->client()->mapToGlobal(QPoint(0, 0)), place);
        QCOMPARE(second->client()->mapToGlobal(QPoint(0, 0)), place);
    }

    void resizingFollowsTheClientArea_data()
    {
        QTest::addColumn<int>("deltaTwips");
        // Not a multiple of 15, so this row covers rounding; the 1500 rows are exactly 100 pixels.
        QTest::newRow("larger by 1000") << 1000;
        QTest::newRow("larger by 1500") << 1500;
        QTest::newRow("smaller by 1500") << -1500;
    }

    void resizingFollowsTheClientArea()
    {
        QFETCH(int, deltaTwips);
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        QWidget *view = w->brwWebBrowser->widget();
        const QSize boxBefore = w->cboAddress->size();
        const QRect viewBefore = view->geometry();
        const QSize clientBefore = w->client()->size();

        // A window grows in whole pixels: 1000 twips is 66.7 of them, so 67 pixels.
        const int deltaPx = twips::px(deltaTwips);
        w->resize(w->size() + QSize(deltaPx, deltaPx));
        // Retried because the new size may reach the client area only once events have been
        // handled.
        QTRY_COMPARE(w->client()->size(), clientBefore + QSize(deltaPx, deltaPx));
        QCOMPARE(w->cboAddress->width() - boxBefore.width(), deltaPx);
        // Only the width of the box follows the window; the engine view below grows both ways.
        QCOMPARE(w->cboAddress->height(), boxBefore.height());
        QCOMPARE(view->width() - viewBefore.width(), deltaPx);
        QCOMPARE(view->height() - viewBefore.height(), deltaPx);
        // For 1000 twips the 67 pixels are 1005, which is 5 off and within one pixel's 15.
        QVERIFY(qAbs(twips::fromPx(deltaPx) - deltaTwips) < twips::perPixel);
        QCOMPARE(view->pos(), viewBefore.topLeft());
        QCOMPARE(w->tbToolBar->width(), w->client()->width());
        QCOMPARE(w->picAddress->width(), w->client()->width());
    }

    void tooSmallKeepsTheSizesItCannotTake()
    {
        frmBrowser *w = openFromViewMenu(startup);
        QVERIFY(w);
        QWidget *view = w->brwWebBrowser->widget();
        const int viewHeight = view->height();
        // 60 pixels are 900 twips: room for the box (800) but not for the engine's height.
        w->resize(60, 60);
        QTRY_COMPARE(w->client()->size(), QSize(60, 60));
        // 800 twips, rounded to 53 pixels.
        QCOMPARE(w->cboAddress->width(), twips::px(900 - 100));
        QCOMPARE(view->width(), twips::px(900 - 100));
        // The height would be 900 - 1215 - 100 = -415 twips, so the previous one stays, while the
        // width, still positive, is applied.
        QCOMPARE(view->height(), viewHeight);
        QVERIFY(ui->events.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output has to be included after it;
// without that the meta-object code would be missing at link time.
ZARVO_TEST_MAIN(tst_secondary)
#include "tst_secondary.moc"
