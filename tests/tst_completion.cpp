// The address boxes' list of kept pages and bookmarks, on the scripted engine: what a typed
// text offers, in which order, and what the keys do with the list open; the box's own handlers
// run as they did without it, Enter's exactly once.

#include "browser/frmMain.h"
#include "chrome/addresscompletion.h"
#include "chrome/browsinghistory.h"
#include "forms/controls.h"
#include "history/historystore.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/fakeengine.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QString kChapter = QStringLiteral("https://www.debian.org/doc/manuals/debian-reference/ch01.de.html");
const QString kWiki = QStringLiteral("https://wiki.debian.org/DebianInstaller");
const QString kHome = QStringLiteral("https://www.debian.org/");
const QString kExample = QStringLiteral("https://example.org/");
const QString kPackages = QStringLiteral("https://packages.debian.org/"); // a bookmark, never visited

constexpr qint64 kDay = 24LL * 3600 * 1000;

// The history the tests type against: the chapter three times today, the home page once, the
// wiki once a hundred days ago.
struct Fixture
{
    QTemporaryDir folder;
    HistoryStore store{[this] { return folder.path(); }};
    BrowsingHistory history{store, [] { return QStringList{kPackages, kHome}; }};

    Fixture()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < 3; ++i)
            store.recordVisit(kChapter, QStringLiteral("Kapitel 1. GNU/Linux-Lernprogramm"), now - 60000 * (i + 1));
        store.recordVisit(kHome, QStringLiteral("Debian -- Das universelle Betriebssystem"), now - 5000);
        store.recordVisit(kWiki, QStringLiteral("DebianInstaller - Debian Wiki"), now - 100 * kDay);
        store.recordVisit(kExample, QStringLiteral("Example <b>Domain</b>"), now - 4000);
        store.flush();
    }
};

} // namespace

class tst_completion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeEngine::install(); }

    // Ranked as Firefox ranks: visits times the weight of their age, a bookmark as a bonus.
    void offeredInOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // chapter 3 × 100, packages 140 (bookmark), home 1 × 100 × 1.75 (bookmark), wiki 1 × 10
        QTest::newRow("debian") << "debian" << QStringList{kChapter, kHome, kPackages, kWiki};
        QTest::newRow("Groß und klein, zwei Wörter") << "DEBIAN wiki" << QStringList{kWiki};
        QTest::newRow("im Titel") << "lernprogramm" << QStringList{kChapter};
        QTest::newRow("Markup im Titel ist Text") << "<b>" << QStringList{kExample};
        QTest::newRow("nichts") << "xyz" << QStringList{};
        QTest::newRow("nur Leerzeichen") << "   " << QStringList{};
    }
    void offeredInOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        Fixture f;
        RecordingUi ui;
        TestEnv env;
        env.writeStartSite("about:blank\r\n");
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener(), &f.history);
        w->Load();
        w->Show();
        w->Text1->clear();
        w->Text1->setFocus();
        QTest::keyClicks(w->Text1, typed);
        auto *completion = w->Text1->findChild<AddressCompletion *>();
        QVERIFY(completion);
        QCOMPARE(completion->offered(), offered);
        QCOMPARE(completion->isShown(), !offered.isEmpty());
        if (typed == QLatin1String("debian"))
            screenshot("ZARVO_COMPLETION_SCREENSHOT", w, [w, completion] {
                const QRect list = completion->list()->frameGeometry();
                const QRect frame = w->frameGeometry();
                return QRect(frame.topLeft(), QPoint(frame.right(), list.bottom() + 40));
            });
    }

    void markedWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("marked"); // the marked parts, joined by "|"
        QTest::newRow("zweimal") << "https://wiki.debian.org/DebianInstaller" << "debian" << "debian|Debian";
        QTest::newRow("überlappend") << "aaaa" << "aa aaa" << "aaaa";
        QTest::newRow("keins") << "Example" << "xyz" << "";
    }
    void markedWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, marked);
        QStringList parts;
        for (const auto &[start, length] : AddressCompletion::marks(text, typed.split(QLatin1Char(' '))))
            parts.append(text.mid(start, length));
        QCOMPARE(parts.join(QLatin1Char('|')), marked);
    }

    // The keys with the list open, in both windows; "Navigate:" counts the engine's navigations.
    void keys_data()
    {
        QTest::addColumn<bool>("secondary");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QStringList>("navigated");
        QTest::addColumn<bool>("shownAfter");
        for (bool secondary : {false, true}) {
            const QByteArray window = secondary ? "2. Fenster: " : "Hauptfenster: ";
            QTest::newRow(window + "↓ Enter") << secondary << "down enter" << kChapter << QStringList{kChapter} << false;
            QTest::newRow(window + "↓ ↓ ↑ Enter") << secondary << "down down up enter" << kChapter << QStringList{kChapter}
                                                  << false;
            QTest::newRow(window + "↑ wählt den letzten") << secondary << "up" << kWiki << QStringList{} << true;
            QTest::newRow(window + "↓ Esc") << secondary << "down esc" << "debian" << QStringList{} << false;
            QTest::newRow(window + "Enter, nichts gewählt") << secondary << "enter" << "debian" << QStringList{"debian"}
                                                           << false;
            QTest::newRow(window + "↓ Tab") << secondary << "down tab" << kChapter << QStringList{} << false;
            QTest::newRow(window + "Klick") << secondary << "click2" << kHome << QStringList{kHome} << false;
        }
    }
    void keys()
    {
        QFETCH(bool, secondary);
        QFETCH(QString, keys);
        QFETCH(QString, boxAfter);
        QFETCH(QStringList, navigated);
        QFETCH(bool, shownAfter);
        Fixture f;
        RecordingUi ui;
        TestEnv env;
        env.writeStartSite("about:blank\r\n");
        QWidget *window = nullptr;
        QLineEdit *box = nullptr;
        QWidget *keyTarget = nullptr;
        FakeEngine *engine = nullptr;
        if (secondary) {
            auto *w = new frmBrowser(test::runtime(), &f.history);
            w->Show();
            window = w;
            box = w->cboAddress->lineEdit();
            keyTarget = w->cboAddress;
            engine = engineOf<FakeEngine>(w);
        } else {
            auto *w = new frmMain(test::runtime(), test::disk(), test::opener(), &f.history);
            w->Load();
            w->Show();
            window = w;
            box = w->Text1;
            keyTarget = w->Text1;
            engine = engineOf<FakeEngine>(w);
        }
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        box->clear();
        keyTarget->setFocus();
        engine->calls.clear();
        QTest::keyClicks(keyTarget, QStringLiteral("debian"));
        auto *completion = box->findChild<AddressCompletion *>();
        QVERIFY(completion);
        QVERIFY(completion->isShown());
        for (const QString &key : keys.split(QLatin1Char(' '))) {
            if (key == QLatin1String("down"))
                QTest::keyClick(keyTarget, Qt::Key_Down);
            else if (key == QLatin1String("up"))
                QTest::keyClick(keyTarget, Qt::Key_Up);
            else if (key == QLatin1String("enter"))
                QTest::keyClick(keyTarget, Qt::Key_Return);
            else if (key == QLatin1String("esc"))
                QTest::keyClick(keyTarget, Qt::Key_Escape);
            else if (key == QLatin1String("tab"))
                QTest::keyClick(keyTarget, Qt::Key_Tab);
            else if (key == QLatin1String("click2"))
                QTest::mouseClick(completion->list()->viewport(), Qt::LeftButton, {},
                                  completion->list()->visualRect(completion->list()->model()->index(1, 0)).center());
        }
        QCOMPARE(box->text(), boxAfter);
        QStringList expected;
        for (const QString &address : navigated)
            expected.append(QStringLiteral("Navigate:") + address);
        QCOMPARE(engine->calls.filter(QStringLiteral("Navigate:")), expected);
        QCOMPARE(completion->isShown(), shownAfter);
        // Esc that closed the list stopped nothing; the next Esc is the window's again.
        if (keys.endsWith(QLatin1String("esc"))) {
            QVERIFY(!engine->calls.contains(QStringLiteral("Stop")));
            QTest::keyClick(keyTarget, Qt::Key_Escape);
            QCOMPARE(engine->calls.count(QStringLiteral("Stop")), 1);
        }
        if (keys.endsWith(QLatin1String("tab")))
            QVERIFY(!box->hasFocus());
    }
};

ZARVO_TEST_MAIN(tst_completion)
#include "tst_completion.moc"
