// Leaving a page with unsaved input on the real engine: its "beforeunload" handler has the user
// asked "Diese Seite verlassen?" before another address, a link, back or reload replaces it, and
// before its window closes, by the close box or "&Beenden" (which asks every page it takes
// along, before the question about running downloads). "Bleiben" keeps window, page and
// input. A silent page, a stop request from the desktop, a page that does not answer and a page
// that asks the question itself without end keep no window open.

#include "app/application.h"
#include "browser/frmMain.h"
#include "chrome/downloadswindow.h"
#include "forms/controls.h"
#include "forms/ui.h"
#include "qtengine/pageclose.h"
#include "qtengine/qtwebengine.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/httpserver.h"
#include "support/mainwindow.h"
#include "support/pageinput.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/runningdownload.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>
#include <csignal>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

enum class Kind { Main, Secondary };

const QPoint kInText(100, 100);
const QPoint kOnLink(100, 350);
const QString kTyped = QStringLiteral("Hallo");
const QString kValue = QStringLiteral("document.getElementById('text').value");

QtWebEngine *engineOf(Form *window)
{
    if (auto *main = qobject_cast<frmMain *>(window))
        return test::engineOf<QtWebEngine>(main);
    return test::engineOf<QtWebEngine>(static_cast<frmBrowser *>(window));
}

// Opens an address as the user does: typed into the window's address box, then Enter.
void go(Form *window, const QString &address)
{
    if (auto *main = qobject_cast<frmMain *>(window)) {
        main->Text1->setText(address);
        main->Command1->click();
    } else {
        auto *secondary = static_cast<frmBrowser *>(window);
        secondary->cboAddress->setEditText(address);
        QTest::keyClick(secondary->cboAddress, Qt::Key_Return);
    }
}

bool typeIntoForm(Form *window)
{
    return typeIntoPage(engineOf(window)->view(), kInText, QStringLiteral("text"), kTyped);
}

// The program's own leave box, answered from inside it as the user would: "Verlassen", with
// "Keine weiteren Dialoge von dieser Seite anzeigen" ticked from the box tickFrom on; or a stop
// request from the desktop comes while it is open.
struct LeaveBoxUi : RecordingUi
{
    int tickFrom = 0; // 0: never
    bool stopRequest = false;
    QStringList checkBoxes; // each box's check box text, in turn
    QObject context; // a look at a box still to come goes with the recorder

    bool leavePage(QWidget *parent, bool *stopFurther) override
    {
        events.append(QStringLiteral("leave"));
        answerTheBox();
        return test::runtime().ui.qtFacilities().pageDialogs.leavePage(parent, stopFurther);
    }

    void answerTheBox()
    {
        QTimer::singleShot(0, &context, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                answerTheBox();
                return;
            }
            checkBoxes << (box->checkBox() ? box->checkBox()->text() : QString());
            if (stopRequest) {
                ::kill(::getpid(), SIGTERM);
                return;
            }
            if (box->checkBox())
                box->checkBox()->setChecked(tickFrom > 0 && checkBoxes.size() >= tickFrom);
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Verlassen"))
                    button->click();
            }
        });
    }
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_leavepage_engine : public QObject
{
    Q_OBJECT

    HttpServer server;
    std::unique_ptr<RecordingUi> ui;
    std::optional<TestEnv> env;
    int programEnds = 0;

    // A window of the kind showing the page at path, active. The main window's page shows its
    // dialogs ("Keine Fehlermeldungen" unticked before its first page starts) unless silent, as
    // it starts.
    Form *open(Kind kind, const QString &path, bool silent = false)
    {
        const QString address = server.url(path);
        Form *window = nullptr;
        if (kind == Kind::Main) {
            env->writeStartSite(address.toLatin1() + "\r\n");
            frmMain *w = loadStartupWindow();
            if (!silent)
                w->Check1->setChecked(false);
            w->Show();
            window = w;
        } else {
            auto *w = new frmBrowser(test::runtime());
            w->StartingAddress = address;
            w->Show();
            window = w;
        }
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the window did not become active");
        QWebEnginePage *page = engineOf(window)->page();
        if (!zarvo::test::waitFor([&] { return page->url() == QUrl(address) && !engineOf(window)->Busy(); }, 20000))
            qWarning("the page did not load: %s", qPrintable(address));
        return window;
    }

    // A window of the kind whose form holds the user's input.
    Form *openTyped(Kind kind)
    {
        Form *window = open(kind, QStringLiteral("/formular"));
        if (!typeIntoForm(window))
            qWarning("the form did not take the input");
        return window;
    }

private slots:
    void initTestCase()
    {
        test::runtime().setWebEngineFactory(nullptr);
        server.page(QStringLiteral("/start"), "<html><head><title>Start</title></head><body>Start</body></html>");
        server.page(QStringLiteral("/ziel"), "<html><head><title>Ziel</title></head><body>Ziel</body></html>");
        server.page(QStringLiteral("/formular"),
                    "<html><head><title>Formular</title></head><body style='margin: 0'>"
                    "<textarea id=text style='display: block; width: 600px; height: 300px'></textarea>"
                    "<a href='/ziel' style='display: block; width: 600px; height: 100px'>Weiter</a><script>"
                    "window.addEventListener('beforeunload', e => {"
                    " if (document.getElementById('text').value) { e.preventDefault(); e.returnValue = ''; } });"
                    "</script></body></html>");
        // Asks the engine's own leave question through its confirm dialog, without end.
        const QString leaveText = QCoreApplication::translate(
            "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
        server.page(QStringLiteral("/falle"),
                    "<html><head><title>Falle</title></head><body>Falle<script>"
                    "function trap() { const text = "
                        + QJsonDocument(QJsonArray{leaveText}).toJson(QJsonDocument::Compact)
                        + "[0]; while (true) confirm(text); }</script></body></html>");
    }

    void init()
    {
        ui = std::make_unique<RecordingUi>();
        env.emplace();
        programEnds = 0;
        test::runtime().setOnEmpty([this] { ++programEnds; });
    }

    void cleanup()
    {
        TestEnv::closeAllWindows(); // asks the recording Ui, which leaves
        DownloadsWindow::dispose();
        test::runtime().ui.endDialogs(false);
        test::runtime().resumeSession();
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            ::signal(sig, SIG_DFL);
        test::runtime().setOnEmpty({});
        env.reset();
        ui.reset();
    }

    // Another address, a link, back or reload: the user is asked once; "Verlassen" goes on,
    // "Bleiben" keeps the page with its input, starts no load and leaves the window as it
    // was, the address typed included.
    void leavingByNavigation_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("leave");
        const struct
        {
            Kind kind;
            const char *name;
            const char *how;
        } rows[] = {
            {Kind::Main, "main", "address box"}, {Kind::Main, "main", "link"},
            {Kind::Main, "main", "back"},        {Kind::Main, "main", "reload"},
            {Kind::Secondary, "secondary", "address box"}, {Kind::Secondary, "secondary", "back"},
        };
        for (const auto &r : rows) {
            QTest::addRow("%s, %s, Verlassen", r.name, r.how) << r.kind << QString::fromLatin1(r.how) << true;
            QTest::addRow("%s, %s, Bleiben", r.name, r.how) << r.kind << QString::fromLatin1(r.how) << false;
        }
    }

    void leavingByNavigation()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, how);
        QFETCH(bool, leave);
        Form *window = open(kind, QStringLiteral("/start"));
        QtWebEngine *engine = engineOf(window);
        QWebEnginePage *page = engine->page();
        const QString form = server.url(QStringLiteral("/formular"));
        go(window, form);
        QTRY_COMPARE_WITH_TIMEOUT(page->title(), QStringLiteral("Formular"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->Busy(), 20000);
        QVERIFY(typeIntoForm(window));
        ui->leaveAnswers.enqueue(leave);
        QSignalSpy starts(page, &QWebEnginePage::loadStarted);
        const QString target = server.url(QStringLiteral("/ziel"));
        const qsizetype targetRequests = server.requests.count(QStringLiteral("/ziel"));

        QString arrives = QStringLiteral("Ziel");
        if (how == QLatin1String("address box")) {
            go(window, target);
        } else if (how == QLatin1String("link")) {
            QTest::mouseClick(pageInput(engine->view()), Qt::LeftButton, {}, kOnLink);
        } else if (how == QLatin1String("back")) {
            arrives = QStringLiteral("Start");
            if (auto *main = qobject_cast<frmMain *>(window))
                main->Command6->click();
            else
                static_cast<frmBrowser *>(window)->Buttons(QStringLiteral("Back"))->trigger();
        } else {
            arrives = QStringLiteral("Formular");
            static_cast<frmMain *>(window)->Command7->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(ui->events, QStringList(QStringLiteral("leave")), 20000);
        if (leave) {
            QTRY_VERIFY_WITH_TIMEOUT(starts.size() > 0, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(page->title(), arrives, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!engine->Busy(), 20000);
            if (how == QLatin1String("reload"))
                QCOMPARE(runJs(page, kValue), QString());
        } else {
            // The page answered the engine inside the question: nothing was started, and
            // nothing will be.
            QCOMPARE(runJs(page, kValue), kTyped);
            QCOMPARE(starts.size(), 0);
            QCOMPARE(page->url(), QUrl(form));
            QCOMPARE(server.requests.count(QStringLiteral("/ziel")), targetRequests);
            QTRY_VERIFY_WITH_TIMEOUT(!engine->Busy(), 5000);
            if (auto *main = qobject_cast<frmMain *>(window)) {
                QCOMPARE(main->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"));
                QCOMPARE(main->Text1->text(), how == QLatin1String("address box") ? target : form);
            } else {
                auto *secondary = static_cast<frmBrowser *>(window);
                QTRY_VERIFY_WITH_TIMEOUT(!secondary->timTimer->isActive(), 5000);
                QCOMPARE(secondary->windowTitle(), QStringLiteral("Formular"));
            }
        }
        QCOMPARE(ui->events, QStringList(QStringLiteral("leave")));
    }

    // Closing a window asks its page first: "Verlassen" closes it, "Bleiben" keeps window,
    // page and input, and the next close asks again.
    void closingAWindow_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("byBeenden");
        QTest::addColumn<bool>("leave");
        QTest::newRow("main, close box, Verlassen") << Kind::Main << false << true;
        QTest::newRow("main, close box, Bleiben") << Kind::Main << false << false;
        QTest::newRow("main, Beenden, Verlassen") << Kind::Main << true << true;
        QTest::newRow("main, Beenden, Bleiben") << Kind::Main << true << false;
        QTest::newRow("secondary, close box, Verlassen") << Kind::Secondary << false << true;
        QTest::newRow("secondary, close box, Bleiben") << Kind::Secondary << false << false;
    }

    void closingAWindow()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, byBeenden);
        QFETCH(bool, leave);
        Form *window = openTyped(kind);
        const QPointer<Form> alive = window;
        QWebEnginePage *page = engineOf(window)->page();
        const QUrl shown = page->url();
        ui->leaveAnswers.enqueue(leave);
        const auto close = [&] {
            if (byBeenden)
                static_cast<frmMain *>(window)->mnuFileExit->trigger();
            else
                window->close();
        };
        close();
        QCOMPARE(ui->events, QStringList(QStringLiteral("leave")));
        if (leave) {
            QCOMPARE(WindowList::Count(test::runtime()), 0);
            QCOMPARE(programEnds, 1);
            return;
        }
        QVERIFY(window->isLoaded());
        QVERIFY(window->isVisible());
        QCOMPARE(programEnds, 0);
        QCOMPARE(page->url(), shown);
        QCOMPARE(runJs(page, kValue), kTyped);

        close();
        QCOMPARE(ui->events, QStringList({QStringLiteral("leave"), QStringLiteral("leave")}));
        QCOMPARE(WindowList::Count(test::runtime()), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }

    // "&Beenden" asks the page of every window it takes along once, its own first; one
    // "Bleiben" keeps them all, and no page is asked after it.
    void beendenAsksEveryPage_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("all Verlassen") << QList<bool>{true, true, true} << 3 << true;
        QTest::newRow("the last Bleiben") << QList<bool>{true, true, false} << 3 << false;
        QTest::newRow("the first Bleiben") << QList<bool>{false} << 1 << false;
    }

    void beendenAsksEveryPage()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(int, asked);
        QFETCH(bool, closes);
        auto *main = static_cast<frmMain *>(openTyped(Kind::Main));
        // A pop-up main window, which closes along as its own close would close the others.
        auto *popup = new frmMain(test::runtime(), test::disk(), test::opener());
        popup->Load();
        popup->Check1->setChecked(false);
        popup->Show();
        QTRY_COMPARE_WITH_TIMEOUT(engineOf(popup)->page()->title(), QStringLiteral("Formular"), 20000);
        QVERIFY(typeIntoForm(popup));
        Form *secondary = openTyped(Kind::Secondary);
        for (bool answer : answers)
            ui->leaveAnswers.enqueue(answer);

        main->mnuFileExit->trigger();
        QCOMPARE(ui->events, QStringList(asked, QStringLiteral("leave")));
        if (closes) {
            QCOMPARE(WindowList::Count(test::runtime()), 0);
            QCOMPARE(programEnds, 1);
            return;
        }
        QCOMPARE(WindowList::Count(test::runtime()), 3);
        for (Form *window : {static_cast<Form *>(main), static_cast<Form *>(popup), secondary}) {
            QVERIFY(window->isVisible());
            QCOMPARE(runJs(engineOf(window)->page(), kValue), kTyped);
        }
        // A page that said "Verlassen" is whole: it asks again before it is left.
        ui->leaveAnswers.enqueue(false);
        go(main, server.url(QStringLiteral("/ziel")));
        QTRY_COMPARE_WITH_TIMEOUT(ui->events.size(), asked + 1, 20000);
        QCOMPARE(runJs(engineOf(main)->page(), kValue), kTyped);
    }

    // The pages are asked before the running downloads: their answer changes nothing until
    // the window closes, while "Ja" to the downloads ends them. So "Bleiben" has cancelled no
    // download, and "Nein" to the downloads keeps the page whole.
    void pagesBeforeDownloads_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("endDownloads");
        QTest::addColumn<QStringList>("events");
        const QString leaveQuestion = QStringLiteral("leave");
        const QString downloads = QStringLiteral("question:Es läuft noch 1 Download. Trotzdem beenden?");
        QTest::newRow("Bleiben") << false << true << QStringList{leaveQuestion};
        QTest::newRow("Verlassen, the downloads Nein") << true << false << QStringList{leaveQuestion, downloads};
        QTest::newRow("Verlassen, the downloads Ja") << true << true << QStringList{leaveQuestion, downloads};
    }

    void pagesBeforeDownloads()
    {
        QFETCH(bool, leave);
        QFETCH(bool, endDownloads);
        QFETCH(QStringList, events);
        auto *main = static_cast<frmMain *>(openTyped(Kind::Main));
        auto *download = new RunningDownload(env->cwd() + QStringLiteral("/datei.bin"), this);
        DownloadsWindow::instance().add(download);
        ui->leaveAnswers.enqueue(leave);
        ui->questionAnswer = endDownloads;

        main->mnuFileExit->trigger();
        QCOMPARE(ui->events, events);
        const bool closes = leave && endDownloads;
        QCOMPARE(main->isLoaded(), !closes);
        QCOMPARE(download->state(), closes ? Download::State::Cancelled : Download::State::Running);
        if (!closes)
            QCOMPARE(runJs(engineOf(main)->page(), kValue), kTyped);
        download->finish();
    }

    // A silent page shows no dialog: it is left, and its window closes, without a question.
    // The main window starts so, "Keine Fehlermeldungen" ticked.
    void aSilentPageIsLeftWithoutAsking()
    {
        auto *main = static_cast<frmMain *>(open(Kind::Main, QStringLiteral("/formular"), true));
        QVERIFY(main->Check1->isChecked()); // as every main window starts
        QVERIFY(engineOf(main)->Silent());
        QVERIFY(typeIntoForm(main));
        go(main, server.url(QStringLiteral("/ziel")));
        QTRY_COMPARE_WITH_TIMEOUT(engineOf(main)->page()->title(), QStringLiteral("Ziel"), 20000);

        go(main, server.url(QStringLiteral("/formular")));
        QTRY_COMPARE_WITH_TIMEOUT(engineOf(main)->page()->title(), QStringLiteral("Formular"), 20000);
        QVERIFY(typeIntoForm(main));
        QVERIFY(main->close());
        QCOMPARE(WindowList::Count(test::runtime()), 0);
        QCOMPARE(ui->events, QStringList());
    }

    // A stop request from the desktop (SIGTERM, a log-off) waits for no page: nothing is
    // asked, and a question open when it comes closes the windows all the same, whatever the
    // answer.
    void aStopRequestAsksNoPage_data()
    {
        QTest::addColumn<bool>("questionOpen");
        QTest::newRow("pages with input") << false;
        QTest::newRow("while the question is open") << true;
    }

    void aStopRequestAsksNoPage()
    {
        QFETCH(bool, questionOpen);
        application::closeWindowsOnTermination(test::runtime());
        auto *main = static_cast<frmMain *>(openTyped(Kind::Main));
        openTyped(Kind::Secondary);
        const auto stopRequest = [] { ::kill(::getpid(), SIGTERM); };
        if (questionOpen) {
            ui->leaveAnswers.enqueue(false);
            ui->whileLeaveAsked = [&] {
                stopRequest();
                zarvo::test::waitFor([] { return test::runtime().sessionEnded(); }, 10000);
            };
            main->close();
        } else {
            stopRequest();
        }
        QTRY_COMPARE_WITH_TIMEOUT(WindowList::Count(test::runtime()), 0, 20000);
        QCOMPARE(programEnds, 1);
        QCOMPARE(ui->events, questionOpen ? QStringList(QStringLiteral("leave")) : QStringList());
    }

    // A page that asks the leave question itself without end gets a box that offers to stop
    // the page's dialogs like its other dialogs; ticked, the page asks on without a box, and
    // "&Beenden" or the close box still close within the bounded wait. A stop request ends
    // it while its box is open.
    void aPageThatAsksToLeaveWithoutEnd_data()
    {
        QTest::addColumn<QString>("exit");
        QTest::newRow("ticked, then &Beenden") << "Beenden";
        QTest::newRow("ticked, then the close box") << "close box";
        QTest::newRow("a stop request while its box is open") << "stop request";
    }

    void aPageThatAsksToLeaveWithoutEnd()
    {
        QFETCH(QString, exit);
        const bool stopRequest = exit == QLatin1String("stop request");
        ui.reset();
        auto *boxes = new LeaveBoxUi;
        ui.reset(boxes);
        boxes->tickFrom = 3;
        boxes->stopRequest = stopRequest;
        if (stopRequest)
            application::closeWindowsOnTermination(test::runtime());
        auto *main = static_cast<frmMain *>(open(Kind::Main, QStringLiteral("/falle")));
        engineOf(main)->page()->runJavaScript(QStringLiteral("setTimeout(trap, 0)"));

        const int shown = stopRequest ? 1 : boxes->tickFrom;
        QTRY_COMPARE_WITH_TIMEOUT(boxes->checkBoxes.size(), shown, 20000);
        QElapsedTimer waited;
        waited.start();
        if (stopRequest)
            QTRY_COMPARE_WITH_TIMEOUT(WindowList::Count(test::runtime()), 0, 20000);
        else if (exit == QLatin1String("Beenden"))
            main->mnuFileExit->trigger();
        else
            QVERIFY(main->close());
        QCOMPARE(WindowList::Count(test::runtime()), 0);
        QCOMPARE(programEnds, 1);
        QVERIFY2(waited.elapsed() < 2 * pageclose::kMostWaitMs, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(boxes->checkBoxes, QStringList(shown, QStringLiteral("Keine weiteren Dialoge von dieser Seite anzeigen")));
        QCOMPARE(ui->events, QStringList(shown, QStringLiteral("leave")));
    }

    // A page that does not answer keeps no window open: the engine answers for a page whose
    // renderer has stopped, and the window waits a bounded time for one that gets no answer
    // at all.
    void aPageThatDoesNotAnswerClosesAfterAWhile_data()
    {
        QTest::addColumn<bool>("rendererStopped");
        QTest::newRow("its renderer stopped") << true;
        QTest::newRow("no answer at all") << false;
    }

    void aPageThatDoesNotAnswerClosesAfterAWhile()
    {
        QFETCH(bool, rendererStopped);
        // With input, the page would ask if it could.
        Form *window = rendererStopped ? openTyped(Kind::Secondary) : open(Kind::Secondary, QStringLiteral("/formular"));
        QWebEnginePage *page = engineOf(window)->page();
        const qint64 renderer = page->renderProcessPid();
        QVERIFY(renderer > 0);
        const auto resume = qScopeGuard([&] {
            if (rendererStopped)
                ::kill(pid_t(renderer), SIGCONT);
        });
        QElapsedTimer waited;
        bool closed = false;
        if (rendererStopped) {
            QCOMPARE(::kill(pid_t(renderer), SIGSTOP), 0);
            waited.start();
            closed = window->close();
        } else {
            // The engine's answers do not reach the program.
            const QSignalBlocker mute(page);
            waited.start();
            closed = window->close();
        }
        QVERIFY(closed);
        QCOMPARE(WindowList::Count(test::runtime()), 0);
        QCOMPARE(ui->events, QStringList());
        QVERIFY2(waited.elapsed() < 2 * pageclose::kMostWaitMs, qPrintable(QString::number(waited.elapsed())));
        if (!rendererStopped)
            QVERIFY2(waited.elapsed() >= pageclose::kMostWaitMs, qPrintable(QString::number(waited.elapsed())));
    }
};

ZARVO_TEST_MAIN(tst_leavepage_engine)
#include "tst_leavepage_engine.moc"
