// The bookmark file and the dialog "Lesezeichen".

#include "app/module1.h"
#include "bookmarks/Form2.h"
#include "files/bookmarkfile.h"
#include "browser/frmMain.h"
#include "core/failure.h"
#include "core/filelayer.h"
#include "forms/twips.h"
#include "support/engineof.h"
#include "support/fakeengine.h"
#include "support/layoutcheck.h"
#include "support/mainwindow.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QString kCannotRead = QStringLiteral("Fehler, Lesezeichendatei konnte nicht geöffnet werden. Eventuell ist sie "
                                           "noch nicht vorhanden oder nicht verfügbar.");


frmMain *loadStartupWindow(const TestEnv &env)
{
    env.writeStartSite("http://start/\r\n");
    frmMain *w = test::loadStartupWindow();
    engineOf<FakeEngine>(w)->calls.clear();
    return w;
}

// "&Favoriten" in w while its engine shows address.
Form2 *openDialog(frmMain *w, const QString &address)
{
    engineOf<FakeEngine>(w)->locationURL = address;
    w->Favoriten_Click();
    return forms::sharedIfLoaded<Form2>(test::runtime());
}

QString bookmarkPath(const TestEnv &env)
{
    return env.programDir() + QStringLiteral("/lesezch.brw");
}

QStringList listed(const Form2 *dialog)
{
    QStringList out;
    for (int i = 0; i < dialog->List1->count(); ++i)
        out << dialog->List1->item(i)->text();
    return out;
}

void select(Form2 *dialog, int index)
{
    dialog->List1->clearSelection();
    if (index >= 0)
        dialog->List1->item(index)->setSelected(true);
}

// The next widget the tab key reaches; the list's own viewport and scroll bars take no focus.
QWidget *nextByTab(QWidget *from)
{
    QWidget *next = from->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// Files may grow to a few bytes only while it lives: writes beyond fail as on a full disk.
// Unlike permission bits, this also holds for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

class tst_bookmarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeEngine::install(); }

    // A read that fails part-way, as on a failing device, keeps the entries read before the
    // failure: in the list handed in, and in the dialog, which warns and shows them.
    void readFailurePartWayKeepsTheEntriesBefore_data()
    {
        QTest::addColumn<qint64>("failFrom"); // reads from this many bytes on fail
        QTest::addColumn<bool>("throughDialog");
        QTest::newRow("first read fails") << qint64(0) << false;
        QTest::newRow("a later read fails") << qint64(1) << false;
        QTest::newRow("a later read fails, in the dialog") << qint64(1) << true;
    }

    void readFailurePartWayKeepsTheEntriesBefore()
    {
        QFETCH(qint64, failFrom);
        QFETCH(bool, throughDialog);
        TestEnv env;
        RecordingUi ui;
        // Far more than one read takes, with a CR LF across every boundary a read could have.
        QStringList lines;
        QByteArray bytes;
        for (int i = 0; bytes.size() < 1024 * 1024; ++i) {
            lines << QStringLiteral("http://seite%1.example/%2").arg(i).arg(QString(i % 97, QLatin1Char('a')));
            bytes += lines.last().toLatin1() + "\r\n";
        }
        TestEnv::writeFile(bookmarkPath(env), bytes);
        frmMain *w = loadStartupWindow(env);
        env.disk().setReadFaultHook([failFrom](qint64 offset) { return offset >= failFrom ? EIO : 0; });
        const auto noMoreFaults = qScopeGuard([&env] { env.disk().setReadFaultHook(nullptr); });
        QStringList got;
        if (throughDialog) {
            Form2 *dialog = openDialog(w, QStringLiteral("http://shown/"));
            QCOMPARE(ui.boxTexts(), QStringList{kCannotRead});
            QVERIFY(dialog->isVisible());
            got = listed(dialog);
        } else {
            QCOMPARE(runToEnd([&] { bookmarks::BookmarkFile(env.disk()).ReadBookmarkFile(got); }), int(ErrDeviceIO));
        }
        if (failFrom == 0) {
            QVERIFY(got.isEmpty());
            return;
        }
        QVERIFY2(!got.isEmpty(), "the entries read before the failure are gone");
        QVERIFY(got.size() < lines.size());
        QCOMPARE(got, lines.mid(0, got.size()));
    }

    void dialogLayout()
    {
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "http://a/\r\n");
        Form2 *dialog = openDialog(loadStartupWindow(env), QStringLiteral("http://shown/"));
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Lesezeichen"));
        QCOMPARE(dialog->client()->size(), QSize(twips::px(7770), twips::px(4215)));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window); // has a taskbar button
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        compareControls(dialog->client(), {
            {QStringLiteral("List1"), 720, 240, 5415, 3765, {}, {}},
            {QStringLiteral("Command1"), 6480, 600, 1095, 615, QStringLiteral("Hinzufügen"), {}},
            {QStringLiteral("Command2"), 6480, 1440, 1095, 375, QStringLiteral("Entfernen"), {}},
            {QStringLiteral("Label1"), 6480, 1920, 1095, 975,
             QStringLiteral("Um Änderungen zu speichern unbedingt vor dem Schliessen \"Speichern\" klicken!"),
             ExpectedFont{QStringLiteral("MS Serif"), 6.75}},
            {QStringLiteral("Command3"), 6480, 3000, 1095, 375, QStringLiteral("Speichern"), {}},
            {QStringLiteral("Command4"), 6480, 3600, 1095, 375, QStringLiteral("Schliessen"), {}},
        });
        if (QTest::currentTestFailed())
            return;
        for (QPushButton *button : {dialog->Command1, dialog->Command2, dialog->Command3, dialog->Command4})
            QVERIFY(!button->isDefault() && !button->autoDefault());
        QCOMPARE(dialog->Command1->text(), QStringLiteral("Hinzufügen"));
        QCOMPARE(dialog->Command2->text(), QStringLiteral("Entfernen"));
        QCOMPARE(dialog->Command3->text(), QStringLiteral("Speichern"));
        QCOMPARE(dialog->Command4->text(), QStringLiteral("Schliessen"));
        QCOMPARE(dialog->Label1->text(),
                 QStringLiteral("Um Änderungen zu speichern unbedingt vor dem Schliessen \"Speichern\" klicken!"));
        QVERIFY(dialog->Label1->wordWrap());
        QCOMPARE(dialog->Label1->font().family(), QStringLiteral("MS Serif"));
        QCOMPARE(dialog->Label1->font().pointSizeF(), 6.75);
        QCOMPARE(dialog->List1->selectionMode(), QAbstractItemView::SingleSelection);

        QCOMPARE(dialog->focusWidget(), dialog->List1);
        QCOMPARE(nextByTab(dialog->List1), dialog->Command1);
        QCOMPARE(nextByTab(dialog->Command1), dialog->Command2);
        QCOMPARE(nextByTab(dialog->Command2), dialog->Command3);
        QCOMPARE(nextByTab(dialog->Command3), dialog->Command4);

        // Enter and Esc press no button.
        QTest::keyClick(dialog->List1, Qt::Key_Return);
        QTest::keyClick(dialog->List1, Qt::Key_Escape);
        QVERIFY(dialog->isLoaded());
        QCOMPARE(listed(dialog), QStringList{"http://a/"});
    }

    // The first opening without a file: the warning first, then the empty dialog, which can
    // create the file.
    void firstOpeningWithoutFile()
    {
        TestEnv env;
        RecordingUi ui;
        frmMain *w = loadStartupWindow(env);
        bool checkedWhileOpen = false;
        ui.whileBoxOpen = [&](const ShownBox &box) {
            QCOMPARE(box.title, QStringLiteral("Achtung"));
            QCOMPARE(box.icon, MsgIcon::Warning);
            Form2 *loading = forms::sharedIfLoaded<Form2>(test::runtime());
            QVERIFY(loading && !loading->isVisible());
            QCOMPARE(loading->List1->count(), 0);
            checkedWhileOpen = true;
        };
        Form2 *dialog = openDialog(w, QStringLiteral("http://shown/"));
        QVERIFY(checkedWhileOpen);
        QCOMPARE(ui.boxTexts(), QStringList{kCannotRead});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->List1->count(), 0);
        QCOMPARE(dialog->Tag, QStringLiteral("http://shown/"));

        dialog->Command1->click();
        dialog->Command3->click();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(TestEnv::readFile(bookmarkPath(env)), QByteArray("http://shown/\r\n"));
    }

    void hinzufuegen_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("twice") << "http://shown/" << 2 << QStringList{"a", "b", "http://shown/", "http://shown/"};
        QTest::newRow("empty Tag") << "" << 1 << QStringList{"a", "b", ""};
    }
    void hinzufuegen()
    {
        QFETCH(QString, tag);
        QFETCH(int, presses);
        QFETCH(QStringList, expected);
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "a\r\nb\r\n");
        Form2 *dialog = openDialog(loadStartupWindow(env), tag);
        select(dialog, 0);
        for (int i = 0; i < presses; ++i)
            dialog->Command1->click();
        QCOMPARE(listed(dialog), expected);
        QCOMPARE(dialog->ListIndex(), 0);
        QCOMPARE(TestEnv::readFile(bookmarkPath(env)), QByteArray("a\r\nb\r\n")); // only "Speichern" writes
    }

    void entfernen_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("beeps");
        QTest::newRow("first") << 0 << QStringList{"b", "c", "d"} << 0;
        QTest::newRow("in the middle") << 2 << QStringList{"a", "b", "d"} << 0;
        QTest::newRow("last") << 3 << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("none selected") << -1 << QStringList{"a", "b", "c", "d"} << 1;
    }
    void entfernen()
    {
        QFETCH(int, selected);
        QFETCH(QStringList, expected);
        QFETCH(int, beeps);
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "a\r\nb\r\nc\r\nd\r\n");
        Form2 *dialog = openDialog(loadStartupWindow(env), QStringLiteral("http://shown/"));
        select(dialog, selected);
        dialog->Command2->click();
        QCOMPARE(listed(dialog), expected);
        QCOMPARE(ui.beeps, beeps);
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(dialog->ListIndex(), -1);
    }

    // A double-click opens the entry in the start-up main window, also when a pop-up main
    // window opened the dialog, and closes the dialog; unsaved changes are gone.
    void doubleClickOpensInStartupWindow()
    {
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "http://a/\r\nhttp://b/\r\nhttp://c/\r\n");
        frmMain *w = loadStartupWindow(env);
        auto *popup = new frmMain(test::runtime(), test::disk(), test::opener());
        popup->Load();
        engineOf<FakeEngine>(popup)->calls.clear();
        QPointer<Form2> dialog = openDialog(popup, QStringLiteral("http://popup-page/"));
        dialog->Command1->click(); // unsaved

        QListWidgetItem *third = dialog->List1->item(2);
        const QPoint at = dialog->List1->visualItemRect(third).center();
        QTest::mouseClick(dialog->List1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dialog->List1->viewport(), Qt::LeftButton, {}, at);

        QCOMPARE(engineOf<FakeEngine>(w)->calls, QStringList{"Navigate:http://c/"});
        QVERIFY(engineOf<FakeEngine>(popup)->calls.isEmpty());
        QVERIFY(!dialog || !dialog->isLoaded());

        Form2 *again = openDialog(popup, QStringLiteral("http://popup-page/"));
        QCOMPARE(listed(again), (QStringList{"http://a/", "http://b/", "http://c/"}));
        QVERIFY(ui.boxes.isEmpty());
    }

    // A double-click anywhere in the list opens the selected entry, also one below the last
    // entry; with nothing selected it does nothing.
    void doubleClickUsesTheSelection_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("clicked"); // an entry, or -1: below the last one
        QTest::addColumn<QString>("opened");
        QTest::newRow("nothing selected, below the entries") << -1 << -1 << QString();
        QTest::newRow("second selected, below the entries") << 1 << -1 << QStringLiteral("http://b/");
        QTest::newRow("second selected, on the first") << 1 << 0 << QStringLiteral("http://a/");
    }
    void doubleClickUsesTheSelection()
    {
        QFETCH(int, selected);
        QFETCH(int, clicked);
        QFETCH(QString, opened);
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "http://a/\r\nhttp://b/\r\n");
        frmMain *w = loadStartupWindow(env);
        QPointer<Form2> dialog = openDialog(w, QStringLiteral("http://shown/"));
        select(dialog, selected);
        QWidget *viewport = dialog->List1->viewport();
        const QPoint at = clicked >= 0 ? dialog->List1->visualItemRect(dialog->List1->item(clicked)).center()
                                       : QPoint(5, viewport->height() - 5);
        QVERIFY(clicked >= 0 || !dialog->List1->itemAt(at));
        // As a mouse gives it: click, press again, double-click, release.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        if (opened.isEmpty()) {
            QVERIFY(dialog && dialog->isLoaded());
            QVERIFY(engineOf<FakeEngine>(w)->calls.isEmpty());
        } else {
            QCOMPARE(engineOf<FakeEngine>(w)->calls, QStringList{QStringLiteral("Navigate:") + opened});
            QVERIFY(!dialog || !dialog->isLoaded());
        }
        QVERIFY(ui.boxes.isEmpty() && ui.beeps == 0);
    }

    // A second "&Favoriten" while the dialog is open renews Tag only: no new read of the file,
    // the unsaved list stays. Moving on in the main window alone changes nothing.
    void secondOpeningKeepsTheList()
    {
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "http://a/\r\n");
        frmMain *w = loadStartupWindow(env);
        Form2 *dialog = openDialog(w, QStringLiteral("http://first/"));
        dialog->Command1->click();
        engineOf<FakeEngine>(w)->locationURL = QStringLiteral("http://moved-on/");
        dialog->Command1->click();
        QCOMPARE(listed(dialog), (QStringList{"http://a/", "http://first/", "http://first/"}));

        TestEnv::writeFile(bookmarkPath(env), "http://changed-on-disk/\r\n");
        QCOMPARE(openDialog(w, QStringLiteral("http://second/")), dialog);
        QCOMPARE(dialog->Tag, QStringLiteral("http://second/"));
        dialog->Command1->click();
        QCOMPARE(listed(dialog), (QStringList{"http://a/", "http://first/", "http://first/", "http://second/"}));
        QVERIFY(ui.boxes.isEmpty());
    }

    // Closing without "Speichern" loses the edits: the next opening shows the file as saved.
    void closingDiscardsEdits_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Schliessen") << false;
        QTest::newRow("close box") << true;
    }
    void closingDiscardsEdits()
    {
        QFETCH(bool, closeBox);
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "http://a/\r\nhttp://b/\r\n");
        frmMain *w = loadStartupWindow(env);
        QPointer<Form2> dialog = openDialog(w, QStringLiteral("http://shown/"));
        dialog->Command1->click();
        select(dialog, 0);
        dialog->Command2->click();
        if (closeBox)
            dialog->close();
        else
            dialog->Command4->click();
        QVERIFY(!dialog || !dialog->isLoaded());
        QCOMPARE(TestEnv::readFile(bookmarkPath(env)), QByteArray("http://a/\r\nhttp://b/\r\n"));
        QCOMPARE(listed(openDialog(w, QStringLiteral("http://shown/"))), (QStringList{"http://a/", "http://b/"}));
        QVERIFY(ui.boxes.isEmpty());
    }

    // "Speichern" with an empty list: a file of zero bytes, and the next opening shows an empty
    // list without a warning.
    void savingAnEmptyList()
    {
        TestEnv env;
        RecordingUi ui;
        TestEnv::writeFile(bookmarkPath(env), "http://a/\r\n");
        frmMain *w = loadStartupWindow(env);
        Form2 *dialog = openDialog(w, QStringLiteral("http://shown/"));
        select(dialog, 0);
        dialog->Command2->click();
        dialog->Command3->click();
        QVERIFY(dialog->isLoaded());
        QVERIFY(QFile::exists(bookmarkPath(env)));
        QCOMPARE(QFileInfo(bookmarkPath(env)).size(), 0);
        dialog->Command4->click();
        QCOMPARE(openDialog(w, QStringLiteral("http://shown/"))->List1->count(), 0);
        QVERIFY(ui.boxes.isEmpty());
    }

    // A failed save shows its number, keeps the list and leaves the previous file whole.
    void failedSaveKeepsPreviousFile_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("number");
        QTest::newRow("a directory in its place") << "directory" << int(ErrPathAccess);
        QTest::newRow("disk full") << "full" << int(ErrDiskFull);
        QTest::newRow("no program directory") << "nodir" << int(ErrPathNotFound);
    }
    void failedSaveKeepsPreviousFile()
    {
        QFETCH(QString, obstacle);
        QFETCH(int, number);
        TestEnv env;
        RecordingUi ui;
        const QByteArray previous("http://old/\r\n");
        TestEnv::writeFile(bookmarkPath(env), previous);
        frmMain *w = loadStartupWindow(env);
        Form2 *dialog = openDialog(w, QStringLiteral("http://a-rather-long-address.example/with/a/path"));
        dialog->Command1->click();
        dialog->Command1->click();
        const QStringList before = listed(dialog);

        if (obstacle == QLatin1String("directory")) {
            QVERIFY(QFile::remove(bookmarkPath(env)));
            QVERIFY(QDir(env.programDir()).mkdir(QStringLiteral("lesezch.brw")));
            TestEnv::writeFile(bookmarkPath(env) + QStringLiteral("/inside"), previous);
        } else if (obstacle == QLatin1String("nodir")) {
            QVERIFY(QDir(env.programDir()).removeRecursively());
        }
        {
            std::optional<FileSizeLimit> limit;
            if (obstacle == QLatin1String("full"))
                limit.emplace(previous.size() + 10);
            dialog->Command3->click();
        }

        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].text, QStringLiteral("Fehler! Fehlernummer: ") + QString::number(number));
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Achtung"));
        QCOMPARE(ui.boxes[0].icon, MsgIcon::Error);
        QVERIFY(dialog->isLoaded());
        QCOMPARE(listed(dialog), before);
        if (obstacle == QLatin1String("directory")) {
            QCOMPARE(TestEnv::readFile(bookmarkPath(env) + QStringLiteral("/inside")), previous);
        } else if (obstacle != QLatin1String("nodir")) {
            QCOMPARE(TestEnv::readFile(bookmarkPath(env)), previous);
            QCOMPARE(QDir(env.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"lesezch.brw"});
        }

        // Once the obstacle is gone, the next "Speichern" writes every entry.
        if (obstacle == QLatin1String("directory"))
            QVERIFY(QDir(bookmarkPath(env)).removeRecursively());
        QDir().mkpath(env.programDir());
        dialog->Command3->click();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(bookmarks::parseEntries(TestEnv::readFile(bookmarkPath(env))), before);
    }

    // More lines than a 16-bit list could hold: all are shown, and saved again unchanged.
    void moreEntriesThanSixteenBits()
    {
        TestEnv env;
        RecordingUi ui;
        QByteArray bytes;
        for (int i = 0; i < 40000; ++i)
            bytes += "http://example.com/page/" + QByteArray::number(i) + "\r\n";
        TestEnv::writeFile(bookmarkPath(env), bytes);
        Form2 *dialog = openDialog(loadStartupWindow(env), QStringLiteral("http://shown/"));
        QCOMPARE(dialog->List1->count(), 40000);
        QCOMPARE(dialog->List1->item(39999)->text(), QStringLiteral("http://example.com/page/39999"));
        dialog->Command3->click();
        QCOMPARE(TestEnv::readFile(bookmarkPath(env)), bytes);
        QVERIFY(ui.boxes.isEmpty());
    }
};

ZARVO_TEST_MAIN(tst_bookmarks)
#include "tst_bookmarks.moc"
