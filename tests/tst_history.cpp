// The history: what the browser windows keep of the pages they show (on the scripted engine),
// and what the store does with its file: kept over a restart, a damaged file kept aside, a
// folder that takes no file and a disk that fills lose the history, never the page; visits
// removed by choice, by time and all at once.

#include "browser/frmMain.h"
#include "chrome/browsinghistory.h"
#include "chrome/historywindow.h"
#include "forms/controls.h"
#include "history/historystore.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/fakeengine.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/screenshot.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// The engine shows a page: the load starts, perhaps fails, and ends.
void show(FakeEngine *engine, const QString &address, const QString &title, bool fails = false)
{
    engine->raiseLoadStarted();
    engine->locationURL = address;
    engine->locationName = title;
    if (fails)
        engine->raiseNavigateError(address, -2);
    engine->raiseDocumentComplete(address);
    engine->raiseLoadFinished();
}

// What the file holds: "address|title|visits" per place, in address order.
QStringList places(const QString &folder)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(QDir(folder).filePath(QString::fromLatin1(HistoryStore::kFileName)));
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT url, title, visit_count FROM places ORDER BY url"), db);
            while (q.next())
                rows.append(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                            + q.value(2).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

QStringList addresses(const QList<HistoryStore::Visit> &visits)
{
    QStringList list;
    for (const auto &visit : visits)
        list.append(visit.address);
    return list;
}

QList<HistoryStore::Visit> visitsOf(HistoryStore &store, const QString &filter = {})
{
    QList<HistoryStore::Visit> found;
    bool done = false;
    store.visits(filter, [&](const QList<HistoryStore::Visit> &v) {
        found = v;
        done = true;
    });
    waitFor([&] { return done; }, 10000);
    return found;
}

const QString kA = QStringLiteral("https://www.debian.org/doc/manuals/debian-reference/ch01.de.html");
const QString kB = QStringLiteral("http://127.0.0.1:8080/b");

} // namespace

class tst_history : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeEngine::install(); }

    // What the windows keep, as the file holds it after the windows and the store have gone.
    void windowsKeepWhatTheyShow_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("Besuch") << "visit" << QStringList{kA + "|Debian|1"};
        QTest::newRow("erneuter Besuch") << "revisit" << QStringList{kA + "|Debian|2"};
        QTest::newRow("Titel später") << "title later" << QStringList{kA + "|Später|1"};
        QTest::newRow("Fehlerseite") << "error page" << QStringList{};
        QTest::newRow("eigene Seite") << "inline page" << QStringList{};
        QTest::newRow("Hilfeseite") << "help page" << QStringList{};
        QTest::newRow("Pop-up") << "pop-up" << QStringList{kB + "|B|1"};
        QTest::newRow("zwei Fenster") << "two windows" << QStringList{kB + "|B|2", kA + "|Debian|1"};
        QTest::newRow("Datei") << "file" << QStringList{QStringLiteral("file:///tmp/a.pdf|a.pdf|1")};
    }
    void windowsKeepWhatTheyShow()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, kept);
        QTemporaryDir folder;
        {
            RecordingUi ui;
            TestEnv env;
            env.writeStartSite("about:blank\r\n");
            HistoryStore store([&] { return folder.path(); });
            BrowsingHistory history{store, {}};
            auto *w = new frmMain(test::runtime(), test::disk(), test::opener(), &history);
            w->Load();
            FakeEngine *engine = engineOf<FakeEngine>(w);
            if (scenario == QLatin1String("visit")) {
                show(engine, kA, QStringLiteral("Debian"));
            } else if (scenario == QLatin1String("revisit")) {
                show(engine, kA, QStringLiteral("Debian"));
                show(engine, kA, QStringLiteral("Debian"));
            } else if (scenario == QLatin1String("title later")) {
                show(engine, kA, QString());
                engine->locationName = QStringLiteral("Später");
                emit engine->TitleChange(QStringLiteral("Später"));
            } else if (scenario == QLatin1String("error page")) {
                show(engine, kB, QStringLiteral("Nicht da"), true);
                show(engine, frmMain::errorPageAddress(404, kB), QStringLiteral("Fehler"));
            } else if (scenario == QLatin1String("inline page")) {
                show(engine, QStringLiteral("about:<html><title>Eigen</title></html>"), QStringLiteral("Eigen"));
                show(engine, QStringLiteral("about:blank"), QString());
            } else if (scenario == QLatin1String("help page")) {
                show(engine, QStringLiteral("zarvo-help:///zarvohilfe.chm/index.html"), QStringLiteral("Hilfe"));
            } else if (scenario == QLatin1String("pop-up")) {
                WebEngine *popup = w->WebBrowser1_NewWindow2();
                QVERIFY(popup);
                show(qobject_cast<FakeEngine *>(popup), kB, QStringLiteral("B"));
            } else if (scenario == QLatin1String("two windows")) {
                auto *secondary = new frmBrowser(test::runtime(), &history);
                secondary->Show();
                FakeEngine *other = engineOf<FakeEngine>(secondary);
                // Both loads run at once; each window keeps its own page.
                engine->raiseLoadStarted();
                other->raiseLoadStarted();
                other->locationURL = kB;
                other->locationName = QStringLiteral("B");
                engine->locationURL = kA;
                engine->locationName = QStringLiteral("Debian");
                other->raiseLoadFinished();
                engine->raiseLoadFinished();
                show(other, kB, QStringLiteral("B"));
            } else if (scenario == QLatin1String("file")) {
                show(engine, QStringLiteral("file:///tmp/a.pdf"), QStringLiteral("a.pdf"));
            }
            store.flush();
        }
        QCOMPARE(places(folder.path()), kept);
    }

    // A second run of the program offers what the first one kept.
    void keptOverARestart()
    {
        QTemporaryDir folder;
        {
            HistoryStore store([&] { return folder.path(); });
            store.recordVisit(kA, QStringLiteral("Debian"));
            store.recordVisit(kB, QStringLiteral("B"));
            store.recordVisit(kA, QStringLiteral("Debian"));
        }
        HistoryStore again([&] { return folder.path(); });
        QCOMPARE(again.matches(QStringLiteral("debian"), 5).size(), 0); // until the file has answered
        QVERIFY(waitFor([&] { return again.isLoaded(); }, 10000));
        const QList<HistoryStore::Entry> found = again.matches(QStringLiteral("debian"), 5);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].address, kA);
        QCOMPARE(found[0].visits, 2);
        QCOMPARE(addresses(visitsOf(again)), (QStringList{kA, kB, kA}));
    }

    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("kein SQLite") << QByteArray("Das ist kein Verlauf.\r\n").repeated(100);
        QByteArray header("SQLite format 3\0", 16);
        QTest::newRow("zerstörte Seiten") << header + QByteArray(8192, '\xff');
    }
    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromLatin1(HistoryStore::kFileName));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        HistoryStore store([&] { return folder.path(); });
        QSignalSpy damaged(&store, &HistoryStore::damaged);
        store.recordVisit(kA, QStringLiteral("Debian"));
        store.flush();
        QCOMPARE(damaged.size(), 1);
        QCOMPARE(damaged[0][0].toString(), file + QStringLiteral(".defekt"));
        QFile kept(file + QStringLiteral(".defekt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        QCOMPARE(places(folder.path()), QStringList{kA + "|Debian|1"});
    }

    // The program tells the user in German once the store says so.
    void damagedFileIsTold()
    {
        QTemporaryDir folder;
        {
            QFile f(folder.filePath(QString::fromLatin1(HistoryStore::kFileName)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        RecordingUi ui;
        HistoryStore &store = *new HistoryStore([&] { return folder.path(); });
        // The program's own handler, on a store of the test's.
        QObject::connect(&store, &HistoryStore::damaged, &store, [&store](const QString &keptAs) {
            emit test::currentProgram()->history().store.damaged(keptAs);
        });
        store.recordVisit(kA, QString());
        store.flush();
        QCoreApplication::processEvents();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].text, QStringLiteral("Der Verlauf war beschädigt. Er wurde als „verlauf.sqlite.defekt“ "
                                                  "beiseitegelegt, ein neuer Verlauf wurde angelegt."));
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Verlauf"));
        delete &store;
    }

    // A folder that takes no file, a disk that fills: the window's page and this run's
    // completion go on, the file keeps what it had.
    void failingDiskLosesOnlyTheHistory_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("Ordner nimmt keine Datei") << "no folder";
        if (::geteuid() != 0)
            QTest::newRow("schreibgeschützter Ordner") << "read-only";
        QTest::newRow("volle Platte") << "full";
    }
    void failingDiskLosesOnlyTheHistory()
    {
        QFETCH(QString, fault);
        QTemporaryDir base;
        QString folder = base.filePath(QStringLiteral("profil"));
        int pageLimit = 0;
        if (fault == QLatin1String("no folder")) {
            QFile blocker(folder); // a file where the folder would be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (fault == QLatin1String("read-only")) {
            QVERIFY(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            pageLimit = 8; // a few pages of the file, then SQLITE_FULL
        }
        RecordingUi ui;
        TestEnv env;
        env.writeStartSite("about:blank\r\n");
        HistoryStore store([&] { return folder; }, pageLimit);
        BrowsingHistory history{store, {}};
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener(), &history);
        w->Load();
        FakeEngine *engine = engineOf<FakeEngine>(w);
        for (int i = 0; i < 200; ++i)
            show(engine, kB + QString::number(i) + QString(200, QLatin1Char('x')), QStringLiteral("Seite %1").arg(i));
        store.flush();
        QCoreApplication::processEvents();
        QCOMPARE(w->Text1->text(), kB + QStringLiteral("199") + QString(200, QLatin1Char('x')));
        QCOMPARE(w->sbStatusBar->panelText(4), QStringLiteral("Seite 199"));
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(store.matches(QStringLiteral("Seite 199"), 3).size(), 1);
        if (fault == QLatin1String("full")) {
            const int kept = int(places(folder).size());
            QVERIFY2(kept > 0 && kept < 200, qPrintable(QString::number(kept)));
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void removing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("gewählte Einträge") << "chosen" << QStringList{kA};
        QTest::newRow("letzte Stunde") << "hour" << QStringList{kA};
        QTest::newRow("alles") << "all" << QStringList{};
    }
    void removing()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, left);
        QTemporaryDir folder;
        HistoryStore store([&] { return folder.path(); });
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        store.recordVisit(kA, QStringLiteral("Debian"), now - 3 * 3600 * 1000);
        store.recordVisit(kB, QStringLiteral("B"), now - 60 * 1000);
        store.recordVisit(kB, QStringLiteral("B"), now - 30 * 1000);
        QSignalSpy changed(&store, &HistoryStore::changed);
        if (what == QLatin1String("chosen")) {
            QList<qint64> ids;
            for (const auto &visit : visitsOf(store))
                if (visit.address == kB)
                    ids.append(visit.id);
            QCOMPARE(ids.size(), 2);
            store.removeVisits(ids);
        } else if (what == QLatin1String("hour")) {
            store.removeSince(now - 3600 * 1000);
        } else {
            store.removeSince(0);
        }
        QVERIFY(waitFor([&] { return changed.size() == 1; }, 10000));
        QCOMPARE(addresses(visitsOf(store)), left);
        QCOMPARE(store.matches(QStringLiteral("127.0.0.1"), 5).size(), 0);
        QCOMPARE(store.matches(QStringLiteral("debian"), 5).size(), left.size());
    }

    // "&Verlauf…" ends the "&Ansicht" menu; its window lists the visits by day, newest first,
    // finds by address or title, opens an entry in its main window by Enter and removes the
    // chosen ones or a range.
    void historyWindow()
    {
        QTemporaryDir folder;
        RecordingUi ui;
        TestEnv env;
        env.writeStartSite("about:blank\r\n");
        HistoryStore store([&] { return folder.path(); });
        BrowsingHistory history{store, {}};
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener(), &history);
        w->Load();
        const QList<QAction *> view = w->mnuView->menu()->actions();
        QCOMPARE(view.last(), w->mnuViewHistory);
        QCOMPARE(w->mnuViewHistory->text(), QStringLiteral("&Verlauf…"));

        const QDateTime noon(QDate::currentDate(), QTime(12, 0));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QDateTime threeDaysAgo = noon.addDays(-3);
        store.recordVisit(QStringLiteral("https://alt.example/"), QStringLiteral("Alt"), threeDaysAgo.toMSecsSinceEpoch());
        store.recordVisit(QStringLiteral("https://gestern.example/"), QStringLiteral("<b>Gestern</b>"),
                          noon.addDays(-1).toMSecsSinceEpoch());
        store.recordVisit(kB, QString(), now - 2000);
        store.recordVisit(kA, QStringLiteral("Debian"), now - 1000);
        store.flush();

        w->mnuViewHistory->trigger();
        auto *window = w->findChild<HistoryWindow *>();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Verlauf"));
        QTreeWidget *list = window->list();
        QVERIFY(waitFor([&] { return list->topLevelItemCount() == 3; }, 10000));
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Heute"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Gestern"));
        QCOMPARE(list->topLevelItem(2)->text(0), HistoryWindow::dayHeading(threeDaysAgo.date(), QDate::currentDate()));
        QCOMPARE(list->topLevelItem(0)->child(0)->text(1), kA);
        QCOMPARE(list->topLevelItem(0)->child(1)->text(0), kB); // no title: the address
        QCOMPARE(list->topLevelItem(1)->child(0)->text(0), QStringLiteral("<b>Gestern</b>"));
        screenshot("ZARVO_HISTORY_SCREENSHOT", window, [window] { return window->frameGeometry(); });
        QVERIFY(!list->accessibleName().isEmpty());
        QVERIFY(!window->search()->accessibleName().isEmpty());

        window->search()->setText(QStringLiteral("DEBIAN"));
        QVERIFY(waitFor([&] { return list->topLevelItemCount() == 1 && list->topLevelItem(0)->childCount() == 1; }, 10000));
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0)->child(0));
        QTest::keyClick(list, Qt::Key_Return);
        FakeEngine *engine = engineOf<FakeEngine>(w);
        QCOMPARE(engine->calls.count(QStringLiteral("Navigate:") + kA), 1);

        window->search()->clear();
        QVERIFY(waitFor([&] { return list->topLevelItemCount() == 3; }, 10000));
        list->setCurrentItem(list->topLevelItem(0)->child(1), 0, QItemSelectionModel::ClearAndSelect);
        window->removeButton()->click();
        QVERIFY(waitFor([&] { return list->topLevelItem(0)->childCount() == 1; }, 10000));
        QCOMPARE(list->topLevelItem(0)->child(0)->text(1), kA);

        window->clearButton()->click();
        QDialog *ask = window->clearDialog();
        QVERIFY(ask);
        auto *range = ask->findChild<QComboBox *>(QStringLiteral("range"));
        QCOMPARE(range->count(), 3);
        QCOMPARE(range->itemText(0), QStringLiteral("Letzte Stunde"));
        range->setCurrentIndex(1); // Heute
        ask->findChild<QDialogButtonBox *>()->buttons().first()->click();
        QVERIFY(waitFor([&] { return list->topLevelItemCount() == 2; }, 10000));
        window->clearButton()->click();
        window->clearDialog()->findChild<QComboBox *>(QStringLiteral("range"))->setCurrentIndex(2); // Alles
        window->clearDialog()->findChild<QDialogButtonBox *>()->buttons().first()->click();
        QVERIFY(waitFor([&] { return list->topLevelItemCount() == 0; }, 10000));
    }
};

ZARVO_TEST_MAIN(tst_history)
#include "tst_history.moc"
