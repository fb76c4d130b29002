// Shutdown with the scripted engine: which windows a closing window takes along, in which order,
// which geometry ends up in the per-user settings store, and when the program ends.

#include "app/application.h"
#include "app/module1.h"
#include "bookmarks/Form2.h"
#include "browser/frmMain.h"
#include "chrome/downloadswindow.h"
#include "engine/downloads.h"
#include "core/appinfo.h"
#include "forms/twips.h"
#include "info/frmAbout1.h"
#include "secondary/frmBrowser.h"
#include "startaddress/Form1.h"
#include "support/fakeengine.h"
#include "support/recordingui.h"
#include "support/runningdownload.h"
#include "support/savedgeometry.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {
const QByteArray kBookmarks = "http://eins.example/\r\nhttp://zwei.example/\r\n";

// The dialogs and boxes that are open, of the program and of Qt.
QStringList openDialogs()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(w) && w->isVisible())
            out << QString::fromLatin1(w->metaObject()->className());
    return out;
}
} // namespace

class tst_shutdown : public QObject
{
    Q_OBJECT

    TestEnv *env = nullptr;
    RecordingUi *ui = nullptr;
    int programEnds = 0;

    // What the test watches: windows by label, the order they closed in, and what the store
    // held when each main window had closed.
    QHash<QString, QPointer<Form>> windows;
    QHash<Form *, QString> labels;
    QStringList closedOrder;
    QHash<QString, QStringList> storeWhenClosed;

    frmMain *startup() const { return qobject_cast<frmMain *>(windows.value(QStringLiteral("startup")).data()); }

    void watch(const QString &label, Form *w)
    {
        windows.insert(label, w);
        labels.insert(w, label);
        connect(w, &Form::unloaded, this, [this, w] {
            const QString label = labels.value(w);
            closedOrder << label;
            if (qobject_cast<frmMain *>(w))
                storeWhenClosed.insert(label, storedValues());
        });
    }

    void open(const QString &label)
    {
        frmMain *start = startup();
        const int before = WindowList::Count(test::runtime());
        if (label.startsWith(QLatin1String("popup"))) {
            static_cast<FakeEngine *>(start->WebBrowser1)->raiseNewWindow();
            QVERIFY(qobject_cast<frmMain *>(newestWindow()));
            // Pop-ups open where the start-up window does; move them apart to tell them apart.
            const int offset = label == QLatin1String("popup") ? 150 : 210;
            newestWindow()->move(offset + 50, offset);
        } else if (label == QLatin1String("secondary")) {
            start->mnuViewBrowser->trigger();
            QVERIFY(qobject_cast<frmBrowser *>(newestWindow()));
        } else if (label == QLatin1String("shared")) {
            start->Command5_Click();
            QVERIFY(qobject_cast<frmBrowser *>(newestWindow()));
        } else if (label == QLatin1String("bookmarks")) {
            start->Favoriten->trigger();
            Form2 *dialog = forms::sharedIfLoaded<Form2>(test::runtime());
            QVERIFY(dialog);
            QCOMPARE(newestWindow(), dialog);
            dialog->List1->addItem(QStringLiteral("http://ungespeichert.example/")); // never saved
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown window ") + label));
        }
        QCOMPARE(WindowList::Count(test::runtime()), before + 1);
        watch(label, newestWindow());
    }

    QStringList loadedLabels() const
    {
        QStringList out;
        for (int i = 0; i < WindowList::Count(test::runtime()); ++i)
            out << labels.value(WindowList::Item(test::runtime(), i), QStringLiteral("?"));
        return out;
    }

private slots:
    void initTestCase() { FakeEngine::install(); }

    void init()
    {
        env = new TestEnv;
        ui = new RecordingUi;
        // The store follows this test's configuration folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, env->configDir());
        programEnds = 0;
        test::runtime().setOnEmpty([this] { ++programEnds; });
        windows.clear();
        labels.clear();
        closedOrder.clear();
        storeWhenClosed.clear();

        env->writeStartSite("http://start.example/\r\n");
        TestEnv::writeFile(env->programDir() + QStringLiteral("/lesezch.brw"), kBookmarks);
        seedStore();
        auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
        Module1::setMainWindow(w);
        w->Load();
        w->Show();
        watch(QStringLiteral("startup"), w);
    }

    void cleanup()
    {
        DownloadsWindow::dispose();
        // A stop request ended the session: the next test starts a new one.
        test::runtime().ui.endDialogs(false);
        test::runtime().resumeSession();
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            ::signal(sig, SIG_DFL);
        test::runtime().setOnEmpty({});
        delete ui;
        delete env;
        ui = nullptr;
        env = nullptr;
    }

    void storeIsPerUserUnderTheApplicationTitle()
    {
        QCOMPARE(storeFileName(),
                 env->configDir() + QStringLiteral("/ZARVOBrowser mini/ZARVOBrowser mini.conf"));
    }

    void closing_data()
    {
        QTest::addColumn<QStringList>("opened");     // besides the start-up main window, in order
        QTest::addColumn<QString>("closing");        // the window the user closes
        QTest::addColumn<bool>("viaBeenden");        // "&Beenden" instead of the close box
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<QStringList>("closedOrder");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("storedFrom");     // whose geometry the store holds at the end

        const QString startup = QStringLiteral("startup");
        const QString popup = QStringLiteral("popup");
        const QString popup2 = QStringLiteral("popup2");
        const QString secondary = QStringLiteral("secondary");
        const QString shared = QStringLiteral("shared");
        const QString bookmarks = QStringLiteral("bookmarks");
        const QString earlier = QStringLiteral("earlier");

        QTest::newRow("only the start-up window")
            << QStringList{} << startup << false << false << QStringList{startup} << QStringList{} << startup;
        QTest::newRow("only the start-up window, Beenden")
            << QStringList{} << startup << true << false << QStringList{startup} << QStringList{} << startup;
        QTest::newRow("start-up window minimised")
            << QStringList{secondary} << startup << false << true << QStringList{secondary, startup} << QStringList{}
            << earlier;
        QTest::newRow("start-up window closes a pop-up and the rest, newest first")
            << QStringList{popup, shared, secondary} << startup << false << false
            << QStringList{secondary, shared, popup, startup} << QStringList{} << startup;
        QTest::newRow("nested pop-ups shorten the list under the loop")
            << QStringList{popup, secondary, popup2} << startup << false << false
            << QStringList{secondary, popup, popup2, startup} << QStringList{} << startup;
        QTest::newRow("Beenden in a pop-up with the bookmarks dialog behind it")
            << QStringList{bookmarks, popup} << popup << true << false << QStringList{bookmarks, popup}
            << QStringList{startup} << popup;
        QTest::newRow("Beenden in a pop-up with the bookmarks dialog in front")
            << QStringList{popup, bookmarks} << popup << true << false << QStringList{bookmarks, popup}
            << QStringList{startup} << popup;
        QTest::newRow("closing a secondary window closes only that one")
            << QStringList{popup, secondary, bookmarks} << secondary << false << false << QStringList{secondary}
            << QStringList{startup, popup, bookmarks} << earlier;
        QTest::newRow("closing the shared secondary window closes only that one")
            << QStringList{shared, secondary} << shared << false << false << QStringList{shared}
            << QStringList{startup, secondary} << earlier;
        QTest::newRow("closing the bookmarks dialog closes only that one")
            << QStringList{secondary, bookmarks} << bookmarks << false << false << QStringList{bookmarks}
            << QStringList{startup, secondary} << earlier;
    }

    void closing()
    {
        QFETCH(QStringList, opened);
        QFETCH(QString, closing);
        QFETCH(bool, viaBeenden);
        QFETCH(bool, minimised);
        QFETCH(QStringList, closedOrder);
        QFETCH(QStringList, remaining);
        QFETCH(QString, storedFrom);

        for (const QString &label : opened) {
            open(label);
            if (QTest::currentTestFailed())
                return;
        }
        QPointer<Form> target = windows.value(closing);
        QVERIFY(target);
        if (minimised) {
            target->showMinimized();
            QVERIFY(target->isMinimized());
        }
        QHash<QString, QStringList> geometry;
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            if (qobject_cast<frmMain *>(it.value().data()))
                geometry.insert(it.key(), geometryText(it.value()));
        }
        geometry.insert(QStringLiteral("earlier"), kEarlierGeometry);

        if (viaBeenden)
            qobject_cast<frmMain *>(target.data())->mnuFileExit->trigger();
        else
            QVERIFY(target->close());

        QCOMPARE(this->closedOrder, closedOrder);
        QCOMPARE(loadedLabels(), remaining);
        QCOMPARE(programEnds, remaining.isEmpty() ? 1 : 0);
        QCOMPARE(storedValues(), geometry.value(storedFrom));
        // Each main window saves its own geometry as it closes, unless it is minimised.
        for (const QString &label : this->closedOrder) {
            if (!storeWhenClosed.contains(label))
                continue;
            if (minimised && label == closing)
                QCOMPARE(storeWhenClosed.value(label), kEarlierGeometry); // nothing saved: earlier values stay
            else
                QCOMPARE(storeWhenClosed.value(label), geometry.value(label));
        }
        // The bookmarks dialog closes without saving its list.
        QCOMPARE(TestEnv::readFile(env->programDir() + QStringLiteral("/lesezch.brw")), kBookmarks);
        QCOMPARE(ui->boxes.size(), 0);
    }

    // Closing the window that ends the program while downloads run asks first; "Ja" cancels
    // them (their partial files go) and the program ends, "Nein" keeps everything as it was.
    void runningDownloadsAtTheEnd_data()
    {
        QTest::addColumn<int>("downloads");
        QTest::addColumn<bool>("viaBeenden");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question"); // empty: none asked

        const QString one = QStringLiteral("Es läuft noch 1 Download. Trotzdem beenden?");
        const QString two = QStringLiteral("Es laufen noch 2 Downloads. Trotzdem beenden?");
        QTest::newRow("no download: no question") << 0 << false << true << QString();
        QTest::newRow("one download, Ja") << 1 << false << true << one;
        QTest::newRow("one download, Nein") << 1 << false << false << one;
        QTest::newRow("two downloads, Ja") << 2 << false << true << two;
        QTest::newRow("two downloads, Nein") << 2 << false << false << two;
        QTest::newRow("two downloads, Beenden, Ja") << 2 << true << true << two;
        QTest::newRow("two downloads, Beenden, Nein") << 2 << true << false << two;
    }

    void runningDownloadsAtTheEnd()
    {
        QFETCH(int, downloads);
        QFETCH(bool, viaBeenden);
        QFETCH(bool, yes);
        QFETCH(QString, question);

        frmMain *start = startup();
        open(QStringLiteral("secondary"));
        // A download that has finished counts no more.
        auto *finished = new RunningDownload(env->cwd() + QStringLiteral("/fertig.bin"), this);
        DownloadsWindow::instance().add(finished);
        finished->finish();
        QList<RunningDownload *> running;
        for (int i = 0; i < downloads; ++i) {
            running.append(new RunningDownload(env->cwd() + QStringLiteral("/datei%1.bin").arg(i), this));
            DownloadsWindow::instance().add(running.last());
        }
        ui->questionAnswer = yes;
        // While the question is open, nothing has closed yet.
        QStringList closedWhileAsked = {QStringLiteral("not asked")};
        ui->whileBoxOpen = [&](const ShownBox &) { closedWhileAsked = closedOrder; };

        if (viaBeenden)
            start->mnuFileExit->trigger();
        else
            start->close();

        const bool asked = !question.isEmpty();
        const QStringList asking = {QStringLiteral("question:") + question};
        QCOMPARE(ui->events, asked ? asking : QStringList());
        if (asked) {
            QCOMPARE(ui->boxes.constFirst().title, QString()); // the application title
            QCOMPARE(closedWhileAsked, QStringList());
        }
        const bool ends = !asked || yes;
        QCOMPARE(programEnds, ends ? 1 : 0);
        const QStringList bothOpen = {QStringLiteral("startup"), QStringLiteral("secondary")};
        QCOMPARE(loadedLabels(), ends ? QStringList() : bothOpen);
        QCOMPARE(storedValues(), ends ? geometryText(start) : kEarlierGeometry);
        for (RunningDownload *download : running) {
            QCOMPARE(download->state(), ends ? Download::State::Cancelled : Download::State::Running);
            QCOMPARE(download->transfersCancelled, ends ? 1 : 0);
            QCOMPARE(QFile::exists(Download::partialPath(download->path())), !ends);
        }
        if (!ends) {
            QVERIFY(start->isVisible());
            // Asked again at the next close, and this time let go.
            ui->questionAnswer = true;
            start->close();
            QCOMPARE(ui->events.size(), 2);
            QCOMPARE(programEnds, 1);
        }
    }

    // A stop request from the desktop waits for no one: it asks nothing, whatever runs.
    void stopRequestAsksNothingAboutDownloads_data()
    {
        QTest::addColumn<int>("downloads");
        QTest::newRow("one download") << 1;
        QTest::newRow("two downloads") << 2;
    }

    void stopRequestAsksNothingAboutDownloads()
    {
        QFETCH(int, downloads);
        for (int i = 0; i < downloads; ++i)
            DownloadsWindow::instance().add(new RunningDownload(env->cwd() + QStringLiteral("/datei%1.bin").arg(i), this));
        ui->questionAnswer = false; // were it asked, the program would stay
        test::runtime().endSession();
        QTRY_COMPARE(WindowList::Count(test::runtime()), 0);
        QCOMPARE(programEnds, 1);
        QCOMPARE(ui->events, QStringList());
    }

    // A pop-up main window leaves the start-up main window and the downloads running: no
    // question.
    void closingAPopUpAsksNothingAboutDownloads()
    {
        open(QStringLiteral("popup"));
        auto *download = new RunningDownload(env->cwd() + QStringLiteral("/datei.bin"), this);
        DownloadsWindow::instance().add(download);
        ui->events.clear();
        QVERIFY(windows.value(QStringLiteral("popup"))->close());
        QCOMPARE(ui->events, QStringList());
        QCOMPARE(loadedLabels(), QStringList(QStringLiteral("startup")));
        QCOMPARE(download->state(), Download::State::Running);
    }

    // A stop request (SIGTERM from a service manager, SIGHUP at a log-off, SIGINT) ends the
    // program whatever is open, as a log-off does: open boxes and dialogs close as cancelled,
    // the start-up main window's unload handling closes the rest and saves its geometry, and
    // nothing opens any more. With the real dialogs: a box waits for no one.
    void stopRequestWhateverIsOpen_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("signal");
        QTest::newRow("nothing but windows, SIGTERM") << "windows" << SIGTERM;
        QTest::newRow("the box of a failed navigation, SIGTERM") << "navigation box" << SIGTERM;
        QTest::newRow("the box of a failed navigation, SIGHUP") << "navigation box" << SIGHUP;
        QTest::newRow("the box of a failed navigation, SIGINT") << "navigation box" << SIGINT;
        QTest::newRow("the about dialog, modal") << "about" << SIGTERM;
        QTest::newRow("a box over the start address dialog") << "start address box" << SIGTERM;
        QTest::newRow("the bookmarks dialog") << "bookmarks" << SIGTERM;
        QTest::newRow("the open-file dialog") << "open file" << SIGTERM;
        QTest::newRow("the print dialog") << "print" << SIGTERM;
        QTest::newRow("a page's alert") << "alert" << SIGTERM;
        QTest::newRow("a page's confirm") << "confirm" << SIGTERM;
        QTest::newRow("a page's prompt") << "prompt" << SIGTERM;
        QTest::newRow("a login dialog") << "login" << SIGTERM;
        QTest::newRow("a certificate warning") << "certificate" << SIGTERM;
        QTest::newRow("a yes/no question") << "question" << SIGTERM;
        QTest::newRow("a pop-up's box inside the new-window request") << "popup box" << SIGTERM;
    }

    void stopRequestWhateverIsOpen()
    {
        QFETCH(QString, open);
        QFETCH(int, signal);
        test::runtime().ui.setUi(nullptr); // the real boxes and dialogs
        application::closeWindowsOnTermination(test::runtime());
        frmMain *start = startup();
        this->open(QStringLiteral("popup"));
        this->open(QStringLiteral("secondary"));
        const QStringList geometry = geometryText(start);

        // Once the thing is open, the request comes; should the program still wait after three
        // seconds, the test closes everything itself (as the user would), so that a failure
        // does not hang it.
        bool requested = false;
        bool rescued = false;
        QTimer watch;
        // The rescue ends with this test: a later test's windows are none of its business.
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, [&rescued] {
            if (WindowList::Count(test::runtime()) == 0 && openDialogs().isEmpty())
                return;
            rescued = true;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            for (int i = WindowList::Count(test::runtime()) - 1; i >= 0; --i)
                WindowList::Item(test::runtime(), i)->Unload();
        });
        auto request = [&] {
            requested = true;
            ::kill(::getpid(), signal);
            rescue.start(3000);
        };
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!requested && QApplication::activeModalWidget()) {
                watch.stop();
                request();
            }
        });
        watch.start(20);

        QString answer; // what the handler that opened it got
        if (open == QLatin1String("windows")) {
            request();
        } else if (open == QLatin1String("navigation box")) {
            static_cast<FakeEngine *>(start->WebBrowser1)->raiseNavigateError(QStringLiteral("http://fehlt.example/"), 404);
        } else if (open == QLatin1String("about")) {
            start->mnuHelpAbout->trigger();
        } else if (open == QLatin1String("start address box")) {
            start->mnuViewOptions->trigger();
            Form1 *dialog = forms::sharedIfLoaded<Form1>(test::runtime());
            QVERIFY(dialog);
            dialog->Text1->clear();
            dialog->Command1->click(); // OK with an empty box: a warning over the dialog
        } else if (open == QLatin1String("bookmarks")) {
            start->Favoriten->trigger();
            QVERIFY(forms::sharedIfLoaded<Form2>(test::runtime()));
            request();
        } else if (open == QLatin1String("open file")) {
            start->offnen->trigger();
        } else if (open == QLatin1String("print")) {
            QPrinter printer;
            answer = test::runtime().ui.fileDialogs().printDialog(start, &printer) ? QStringLiteral("print") : QStringLiteral("no print");
        } else if (open == QLatin1String("alert")) {
            bool stop = false;
            test::runtime().ui.pageDialogs().alert(start, QStringLiteral("http://seite.example"), QStringLiteral("Hallo"), &stop);
            answer = stop ? QStringLiteral("no more dialogs") : QStringLiteral("more dialogs");
        } else if (open == QLatin1String("confirm")) {
            bool stop = false;
            answer = test::runtime().ui.pageDialogs().confirm(start, QStringLiteral("http://seite.example"), QStringLiteral("Sicher?"), &stop)
                ? QStringLiteral("yes")
                : QStringLiteral("no");
        } else if (open == QLatin1String("prompt")) {
            bool stop = false;
            const auto text = test::runtime().ui.pageDialogs().prompt(start, QStringLiteral("http://seite.example"), QStringLiteral("Name?"),
                                          QStringLiteral("x"), &stop);
            answer = text ? *text : QStringLiteral("cancelled");
        } else if (open == QLatin1String("login")) {
            answer = test::runtime().ui.pageDialogs().login(start, QStringLiteral("seite.example"), QStringLiteral("Bereich"), false)
                ? QStringLiteral("login")
                : QStringLiteral("cancelled");
        } else if (open == QLatin1String("certificate")) {
            answer = test::runtime().ui.pageDialogs().acceptCertificate(start, QStringLiteral("seite.example"), QStringLiteral("selbst signiert"))
                ? QStringLiteral("accepted")
                : QStringLiteral("refused");
        } else if (open == QLatin1String("question")) {
            answer = test::runtime().ui.boxes().question(QStringLiteral("Sicher?"), QString()) ? QStringLiteral("yes")
                                                                                  : QStringLiteral("no");
        } else if (open == QLatin1String("popup box")) {
            // The new pop-up finds no start address file and says so while the page waits.
            QFile::remove(env->cwd() + QStringLiteral("/StartSite.brw"));
            static_cast<FakeEngine *>(start->WebBrowser1)->raiseNewWindow();
        }
        QVERIFY2(requested, "what the row opens never showed");
        QTRY_VERIFY_WITH_TIMEOUT(WindowList::Count(test::runtime()) == 0 || rescued, 5000);
        QVERIFY2(!rescued, "the program still waited three seconds after the stop request");
        QCOMPARE(openDialogs(), QStringList());
        QCOMPARE(programEnds, 1);
        QCOMPARE(storedValues(), geometry); // the start-up window's unload handling ran
        // Nothing opens any more, and whoever asked got "cancelled".
        const QStringList cancelled = {QString(), QStringLiteral("no print"), QStringLiteral("no more dialogs"),
                                       QStringLiteral("no"), QStringLiteral("cancelled"), QStringLiteral("refused")};
        QVERIFY2(cancelled.contains(answer), qPrintable(answer));
        auto *late = new frmMain(test::runtime(), test::disk(), test::opener());
        QPointer<frmMain> watchLate = late;
        late->Show();
        QVERIFY(!late->isLoaded());
        QCOMPARE(WindowList::Count(test::runtime()), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watchLate); // disposed of
    }

    // A window that refuses to close at the session's end stays; the others close, and the
    // closing comes to its end instead of asking that window again and again.
    void sessionEndPastAWindowThatRefuses()
    {
        class Refusing : public Form
        {
        public:
            Refusing()
                : Form(test::runtime())
            {
            }
            bool refuse = true;
            int asked = 0;

        protected:
            void Form_Unload(int &Cancel) override
            {
                ++asked;
                Cancel = refuse ? 1 : 0;
            }
        };
        open(QStringLiteral("secondary"));
        auto *refusing = new Refusing;
        refusing->Load();
        test::runtime().endSession();
        QTRY_COMPARE(WindowList::Count(test::runtime()), 1);
        QCOMPARE(WindowList::Item(test::runtime(), 0), refusing);
        QCOMPARE(refusing->asked, 2); // by the start-up window's unload handling, then once more
        QCOMPARE(programEnds, 0);
        refusing->refuse = false;
        refusing->Unload();
        QCOMPARE(WindowList::Count(test::runtime()), 0);
        QCOMPARE(programEnds, 1);
    }

    void valuesAreDecimalTwipsText_data()
    {
        QTest::addColumn<QPoint>("place"); // of the window's outer top-left corner, in pixels
        QTest::newRow("on the screen") << QPoint(40, 30);
        QTest::newRow("partly off the left edge") << QPoint(-40, 30);
        QTest::newRow("partly off the top edge") << QPoint(20, -12);
    }

    void valuesAreDecimalTwipsText()
    {
        QFETCH(QPoint, place);
        frmMain *w = startup();
        w->move(place);
        // The offscreen platform places windows where asked, off the screen included.
        QTRY_COMPARE(w->frameGeometry().topLeft(), place);
        const QSize outer = w->frameGeometry().size();
        QVERIFY(w->close());

        const QString conf = QString::fromUtf8(TestEnv::readFile(storeFileName()));
        QVERIFY2(conf.contains(QStringLiteral("[Settings]")), qPrintable(conf));
        const QStringList lines = {
            QStringLiteral("MainLeft=%1").arg(place.x() * 15),
            QStringLiteral("MainTop=%1").arg(place.y() * 15),
            QStringLiteral("MainWidth=%1").arg(outer.width() * 15),
            QStringLiteral("MainHeight=%1").arg(outer.height() * 15),
        };
        for (const QString &line : lines)
            QVERIFY2(conf.split(QLatin1Char('\n')).contains(line), qPrintable(line + QStringLiteral(" in\n") + conf));
        if (place.x() < 0)
            QVERIFY(storedValues().first().startsWith(QLatin1Char('-')));
    }

    void unwritableStoreStillCloses()
    {
        open(QStringLiteral("secondary"));
        open(QStringLiteral("popup"));
        // A file where the store's folder belongs: the store cannot be written, not even by root.
        const QString folder = env->configDir() + QStringLiteral("/ZARVOBrowser mini");
        QVERIFY(QDir(folder).removeRecursively());
        TestEnv::writeFile(folder, "kein Ordner");
        QVERIFY(!QSettings(QSettings::NativeFormat, QSettings::UserScope, appinfo::title(), appinfo::title()).isWritable());

        QVERIFY(startup()->close());
        // The pop-up, closing nested inside the start-up window, takes the secondary window along.
        QCOMPARE(closedOrder, (QStringList{QStringLiteral("secondary"), QStringLiteral("popup"), QStringLiteral("startup")}));
        QCOMPARE(WindowList::Count(test::runtime()), 0);
        QCOMPARE(programEnds, 1);
        QCOMPARE(ui->boxes.size(), 0); // nothing is reported
        QCOMPARE(TestEnv::readFile(folder), QByteArray("kein Ordner"));
    }
};

ZARVO_TEST_MAIN(tst_shutdown)
#include "tst_shutdown.moc"
