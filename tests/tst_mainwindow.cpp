// The main window with the scripted engine: layout, start-up, commands and engine events.

#include "app/frmSplash.h"
#include "app/module1.h"
#include "browser/frmMain.h"
#include "forms/controls.h"
#include "forms/layout.h"
#include "forms/twips.h"
#include "secondary/frmBrowser.h"
#include "startaddress/Form1.h"
#include "core/registry.h"
#include "info/frmAbout1.h"
#include "support/aboutdialog.h"
#include "support/engineof.h"
#include "support/fakeengine.h"
#include "support/layoutcheck.h"
#include "support/mainwindow.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {
const QString kMissing = QStringLiteral("Datei mit Startadresse nicht gefunden. Bitte neu anlegen unter Ansicht - Optionen");


// Answers the next open-file dialog as a user does. A box that refuses the typed name is
// closed, and so is the dialog that stays open after it.
class FileDialogUser
{
public:
    QString shownName;
    bool refused = false;

    void next(std::function<void(QFileDialog *)> act)
    {
        shownName.clear();
        refused = false;
        m_acted = false;
        m_done = false;
        m_act = std::move(act);
        m_timer.setInterval(20);
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    bool finished() { return zarvo::test::waitFor([this] { return m_done; }, 20000); }

    // Types the name into the dialog's name field and presses its "open" button.
    void type(QFileDialog *dialog, const QString &name)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(name);
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); });
    }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            refused = true;
            box->reject();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (dialog && !m_acted) {
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                shownName = edit->text();
            m_acted = true;
            m_act(dialog);
            return;
        }
        if (dialog && refused) {
            dialog->reject();
            return;
        }
        if (!modal && m_acted) {
            m_timer.stop();
            m_done = true;
        }
    }

    QTimer m_timer;
    std::function<void(QFileDialog *)> m_act;
    bool m_acted = false;
    bool m_done = false;
};

// The probe's side of statusPanelsFollowTheSystemLocale: a main window's date and time panels
// under the system locale this process was started with, and two of the program's own texts.
[[noreturn]] void probeStatusPanels()
{
    TestEnv env;
    RecordingUi ui;
    env.writeStartSite("x\r\n");
    frmMain *w = loadStartupWindow();
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    const QJsonObject seen{
        {QStringLiteral("date"), w->sbStatusBar->panelText(2)},
        {QStringLiteral("time"), w->sbStatusBar->panelText(3)},
        {QStringLiteral("cancel"), buttons.button(QDialogButtonBox::Cancel)->text()},
        {QStringLiteral("number"), QLocale().toString(1234.5, 'f', 1)},
    };
    std::printf("%s\n", QJsonDocument(seen).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    ::_exit(0);
}

// A window whose table is wrong in the way named by ZARVO_TABLE_PROBE: a row whose kind does
// not fit its member, or a name that stands twice. Making it stops the process.
class MisfitWindow : public Form
{
public:
    QLabel *label = nullptr;
    QPushButton *button = nullptr;

    explicit MisfitWindow(const QString &fault)
        : Form(test::runtime())
    {
        using Row = layout::Row<MisfitWindow>;
        using layout::Kind;
        std::vector<Row> table;
        if (fault == QLatin1String("kind")) {
            table.push_back(Row({QStringLiteral("cmdGo"), Kind::Label, QStringLiteral("Los"), 0, 0, 900, 375, {}, {}, {}},
                                &MisfitWindow::button));
        } else {
            table.push_back(Row({QStringLiteral("Label1"), Kind::Label, QStringLiteral("A"), 0, 0, 900, 375, {}, {}, {}},
                                &MisfitWindow::label));
            table.push_back(Row({QStringLiteral("Label1"), Kind::Button, QStringLiteral("B"), 0, 400, 900, 375, {}, {}, {}},
                                &MisfitWindow::button));
        }
        layout::make(*this, client(), table);
    }
};

[[noreturn]] void probeTable(const QString &fault)
{
    MisfitWindow window(fault);
    std::printf("ZARVO_TABLE_PROBE: the window was made\n");
    std::fflush(stdout);
    ::_exit(0);
}

} // namespace

class tst_mainwindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FakeEngine::install();
        if (qEnvironmentVariableIsSet("ZARVO_PANEL_PROBE"))
            probeStatusPanels(); // does not return
        if (qEnvironmentVariableIsSet("ZARVO_TABLE_PROBE"))
            probeTable(qEnvironmentVariable("ZARVO_TABLE_PROBE")); // does not return
    }

    // A table row whose control does not fit its member, or a name that stands twice, stops
    // the program as the window is made, naming the row, instead of leaving a member empty.
    void tableMistakesStopAtOnce_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("row");
        QTest::newRow("a label bound to a button") << "kind" << "cmdGo";
        QTest::newRow("a name twice") << "twice" << "Label1";
    }

    void tableMistakesStopAtOnce()
    {
        QFETCH(QString, fault);
        QFETCH(QString, row);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVO_TABLE_PROBE"), fault);
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForFinished(60000));
        const QString output = QString::fromUtf8(probe.readAll());
        QVERIFY2(!output.contains(QLatin1String("ZARVO_TABLE_PROBE: the window was made")), qPrintable(output));
        QVERIFY2(probe.exitStatus() == QProcess::CrashExit || probe.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Window table: the control \"%1\"").arg(row)), qPrintable(output));
    }

    void layoutMatchesTheTable()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://example.invalid/\r\n");
        frmMain *w = loadStartupWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("ZARVOBrowser"));
        QCOMPARE(w->client()->size(), QSize(twips::px(15195), twips::px(10290)));
        QCOMPARE(w->minimumSize(), w->maximumSize()); // fixed size
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->font().family(), windowFont().family);
        QCOMPARE(w->font().pointSizeF(), windowFont().points);

        const ExpectedFont comic12{QStringLiteral("Comic Sans MS"), 12};
        const ExpectedFont serif825{QStringLiteral("MS Serif"), 8.25};
        const ExpectedFont serif675{QStringLiteral("MS Serif"), 6.75};
        compareControls(w->client(), {
            {QStringLiteral("sbStatusBar"), 0, 9855, 15195, 435, {}, windowFont()},
            {QStringLiteral("WebBrowser1"), 120, 960, 15015, 8775, {}, {}},
            {QStringLiteral("Label1"), 2520, 240, 975, 375, QStringLiteral("Adresse"), comic12},
            {QStringLiteral("Text1"), 3600, 240, 6015, 375, QStringLiteral("http://"),
             ExpectedFont{QStringLiteral("MS Sans Serif"), 12}},
            {QStringLiteral("Command1"), 9720, 240, 855, 375, QStringLiteral("OK"), comic12},
            {QStringLiteral("Command4"), 13320, 480, 1815, 375, QStringLiteral("Startseite"), windowFont()},
            {QStringLiteral("Command5"), 13320, 0, 1815, 495, QStringLiteral("Seite in 2. Fenster  öffnen"), windowFont()},
            {QStringLiteral("Command6"), 120, 120, 855, 735, QStringLiteral("Zurück"), serif825},
            {QStringLiteral("Command7"), 1200, 120, 975, 735, QStringLiteral("Aktualisieren"), serif675},
            {QStringLiteral("ProgressBar1"), 2040, 9960, 1455, 255, {}, {}},
            {QStringLiteral("Command2"), 11520, 480, 1335, 375, QStringLiteral("Internet Explorer-Startseite"), serif675},
            {QStringLiteral("Check1"), 11520, 120, 255, 255, QString(), windowFont()},
            {QStringLiteral("Label5"), 11760, 120, 1455, 255, QStringLiteral("Keine Fehlermeldungen"), serif675},
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->Text1->toolTip(), QStringLiteral("Internetadresse hier eingeben"));
        QCOMPARE(w->Command5->toolTip(), QStringLiteral("Seite in einem neuen Fenster mit aktivierten Dialogfeldern zeigen"));
        QVERIFY(!w->Command6->icon().isNull());
        QVERIFY(!w->Command7->icon().isNull());
        QCOMPARE(w->Command5->text(), QStringLiteral("Seite in 2. Fenster  öffnen"));
        QVERIFY(w->Check1->isChecked());
        QCOMPARE(w->ProgressBar1->minimum(), 0);
        QCOMPARE(w->ProgressBar1->maximum(), 100);
        QCOMPARE(w->sbStatusBar->panelText(1), QString());
        QCOMPARE(w->sbStatusBar->panelText(4), QString());
        QVERIFY(!w->sbStatusBar->panelText(2).isEmpty()); // today's date
        QVERIFY(w->sbStatusBar->panelText(3).contains(QLatin1Char(':'))); // the time
    }

    // The date and time panels write as the user's system does (its short date format, its time
    // format with hours and minutes), while the program's texts stay German. Each case starts
    // this test again with another system locale.
    void statusPanelsFollowTheSystemLocale_data()
    {
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("timeFormat");
        QTest::newRow("German") << "de_DE.UTF-8" << "dd.MM.yy" << "HH:mm";
        QTest::newRow("US English") << "en_US.UTF-8" << "M/d/yy" << "h:mm AP";
        QTest::newRow("Finnish") << "fi_FI.UTF-8" << "d.M.yyyy" << "H.mm";
        QTest::newRow("Japanese") << "ja_JP.UTF-8" << "yyyy/MM/dd" << "H:mm";
        QTest::newRow("C, seconds left out") << "C.UTF-8" << "d MMM yyyy" << "HH:mm";
    }

    void statusPanelsFollowTheSystemLocale()
    {
        QFETCH(QString, systemLocale);
        QFETCH(QString, dateFormat);
        QFETCH(QString, timeFormat);
        const QString name = systemLocale.section(QLatin1Char('.'), 0, 0);
        const QLocale locale = name == QLatin1String("C") ? QLocale::c() : QLocale(name);
        const QDateTime before = QDateTime::currentDateTime();
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVO_PANEL_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("LC_ALL"), systemLocale);
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForFinished(60000));
        const QDateTime after = QDateTime::currentDateTime();
        QJsonObject seen;
        for (const QByteArray &line : probe.readAllStandardOutput().split('\n'))
            if (line.startsWith('{'))
                seen = QJsonDocument::fromJson(line).object();
        QVERIFY2(!seen.isEmpty(), probe.readAllStandardError().constData());

        const QStringList dates{locale.toString(before.date(), dateFormat), locale.toString(after.date(), dateFormat)};
        const QStringList times{locale.toString(before.time(), timeFormat), locale.toString(after.time(), timeFormat)};
        QVERIFY2(dates.contains(seen[QStringLiteral("date")].toString()), qPrintable(seen[QStringLiteral("date")].toString()));
        QVERIFY2(times.contains(seen[QStringLiteral("time")].toString()), qPrintable(seen[QStringLiteral("time")].toString()));
        QCOMPARE(seen[QStringLiteral("cancel")].toString(), QStringLiteral("Abbrechen"));
        QCOMPARE(seen[QStringLiteral("number")].toString(), QStringLiteral("1.234,5"));
    }

    // Check1 is its box alone, drawn over its whole place of 255 x 255 twips, and a click
    // anywhere on it ticks it.
    void checkBoxFillsItsPlace()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        w->Show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->Check1->geometry(), QRect(twips::px(11520), twips::px(120), twips::px(255), twips::px(255)));
        // Where the box is drawn: every pixel that differs from the window's background.
        const QImage drawn = w->Check1->grab().toImage();
        const QRgb background = w->client()->palette().color(QPalette::Window).rgb();
        QRect box;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        QCOMPARE(box, QRect(0, 0, twips::px(255), twips::px(255)));
        QVERIFY(w->Check1->isChecked());
        QTest::mouseClick(w->Check1, Qt::LeftButton, {}, QPoint(w->Check1->width() - 1, w->Check1->height() - 1));
        QVERIFY(!w->Check1->isChecked());
    }

    void tabOrderFollowsTheAddressBox()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        const QList<QWidget *> expected = {(QWidget *)w->Command1, w->Command4, w->Command5, w->Command6,
                                           w->Command7, w->Command2, w->Check1};
        QWidget *current = w->Text1;
        for (QWidget *next : expected) {
            current = current->nextInFocusChain();
            while (current->focusPolicy() == Qt::NoFocus || !current->isEnabled())
                current = current->nextInFocusChain();
            QCOMPARE(current, next);
        }
    }

    void menusMatchTheTable()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        QStringList seen;
        for (QAction *top : w->menuBar()->actions()) {
            seen << top->text();
            if (QMenu *menu = top->menu())
                for (QAction *item : menu->actions())
                    seen << (item->isSeparator() ? QStringLiteral("----") : QStringLiteral("  ") + item->text());
        }
        const QStringList expected = {
            QStringLiteral("&Datei"), QStringLiteral("  &Drucken..."), QStringLiteral("  Ö&ffnen"), QStringLiteral("----"),
            QStringLiteral("  &Stop (Laden beenden)"), QStringLiteral("----"), QStringLiteral("  &Beenden"),
            QStringLiteral("&Ansicht"), QStringLiteral("----"), QStringLiteral("  &Aktualisieren"),
            QStringLiteral("  &Optionen..."), QStringLiteral("  &weiteres Web Browser - Fenster"),
            QStringLiteral("  Website-&Berechtigungen…"), QStringLiteral("  &Verlauf…"), QStringLiteral("&Favoriten"), QStringLiteral("&?"), QStringLiteral("  &Inhalt"), QStringLiteral("----"),
            QStringLiteral("  In&fo über ZARVOBrowser..."),
        };
        QCOMPARE(seen, expected);
        QStringList names;
        for (QAction *top : w->menuBar()->actions()) {
            names << top->objectName();
            if (QMenu *menu = top->menu())
                for (QAction *item : menu->actions())
                    names << item->objectName();
        }
        QCOMPARE(names, (QStringList{"mnuFile", "mnuFilePrint", "offnen", "mnuFileBar4", "mnuFileMRU", "mnuFileBar6",
                                     "mnuFileExit", "mnuView", "mnuViewBar2", "mnuViewRefresh", "mnuViewOptions",
                                     "mnuViewBrowser", "mnuViewPermissions", "mnuViewHistory", "Favoriten", "mnuHelp", "mnuHelpContents", "mnuHelpBar1",
                                     "mnuHelpAbout"}));
        QCOMPARE(w->mnuFilePrint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(!w->Favoriten->menu()); // a command of its own, no drop-down list
    }

    // Every line of the menus is drawn where the table puts it, the first entry of "&Ansicht"
    // included, which Qt would leave out of a menu that opens.
    void menuSeparatorsAreDrawn_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("below");
        QTest::newRow("Datei, after Öffnen") << "mnuFileBar4" << "mnuFileMRU";
        QTest::newRow("Datei, before Beenden") << "mnuFileBar6" << "mnuFileExit";
        QTest::newRow("Ansicht, first entry") << "mnuViewBar2" << "mnuViewRefresh";
        QTest::newRow("?, after Inhalt") << "mnuHelpBar1" << "mnuHelpAbout";
    }

    void menuSeparatorsAreDrawn()
    {
        QFETCH(QString, separator);
        QFETCH(QString, below);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        w->Show();
        QMenu *menu = nullptr;
        QAction *line = nullptr, *next = nullptr;
        for (QMenu *m : w->menuBar()->findChildren<QMenu *>()) {
            for (QAction *a : m->actions()) {
                if (a->objectName() == separator) {
                    menu = m;
                    line = a;
                } else if (a->objectName() == below) {
                    next = a;
                }
            }
        }
        QVERIFY(menu && line && next);
        menu->popup(w->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QRect lineArea = menu->actionGeometry(line);
        const QRect nextArea = menu->actionGeometry(next);
        QVERIFY2(lineArea.height() > 0, "the line takes no room in the opened menu");
        QVERIFY(lineArea.bottom() < nextArea.top());
        // Something is drawn there: more than the menu's plain background.
        const QImage drawn = menu->grab(lineArea).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                colours.insert(drawn.pixel(x, y));
        QVERIFY2(colours.size() > 1, "the line's place is empty");
        menu->close();
    }

    // No text box of the program cuts what it is given: a long "data:" address stays whole,
    // set by the program or pasted by the user.
    void textBoxesTakeTheWholeText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        for (const char *box : {"main window Text1", "start address dialog Text1", "secondary cboAddress"})
            for (const char *how : {"set", "pasted"})
                QTest::addRow("%s, %s", box, how) << QString::fromLatin1(box) << QString::fromLatin1(how);
        QTest::newRow("main window Text1, after a page") << "main window Text1" << "page";
    }

    void textBoxesTakeTheWholeText()
    {
        QFETCH(QString, box);
        QFETCH(QString, how);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        QLineEdit *edit = nullptr;
        if (box == QLatin1String("main window Text1")) {
            edit = w->Text1;
        } else if (box == QLatin1String("start address dialog Text1")) {
            w->mnuViewOptions_Click();
            edit = forms::sharedIfLoaded<Form1>(test::runtime())->Text1;
        } else {
            w->mnuViewBrowser_Click();
            edit = qobject_cast<frmBrowser *>(test::newestWindow())->cboAddress->lineEdit();
        }
        QVERIFY(edit);
        const QString address = QStringLiteral("data:text/html,<p>") + QString(70000, QLatin1Char('x')) + QStringLiteral("</p>");
        if (how == QLatin1String("set")) {
            edit->setText(address);
        } else if (how == QLatin1String("pasted")) {
            edit->clear();
            edit->insert(address);
        } else {
            engineOf<FakeEngine>(w)->locationURL = address;
            engineOf<FakeEngine>(w)->raiseDocumentComplete(address);
        }
        QCOMPARE(edit->text().size(), address.size());
        QCOMPARE(edit->text(), address);
    }

    void startUpOrder_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("start file present") << true;
        QTest::newRow("start file missing") << false;
    }

    void startUpOrder()
    {
        QFETCH(bool, fileThere);
        TestEnv env;
        RecordingUi ui;
        ui.fakeClock = 1000;
        if (fileThere)
            env.writeStartSite("http://127.0.0.1:1/start\r\n");
        QStringList order;
        ui.whileBoxOpen = [&](const ShownBox &box) {
            frmSplash *splash = forms::sharedIfLoaded<frmSplash>(test::runtime());
            order << QStringLiteral("box, splash %1, clock %2").arg(splash && splash->isVisible()).arg(ui.fakeClock);
            QCOMPARE(box.title, QStringLiteral("Achtung"));
            QCOMPARE(box.icon, MsgIcon::Information);
        };
        Module1::Main(test::runtime(), test::disk(), test::opener());
        frmMain *w = Module1::mainWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!forms::sharedIfLoaded<frmSplash>(test::runtime()));
        QVERIFY(ui.fakeClock >= 1002); // the two seconds passed
        QCOMPARE(w->Text1->text(), QStringLiteral("http://"));
        if (fileThere) {
            QCOMPARE(ui.boxes.size(), 0);
            QCOMPARE(engineOf<FakeEngine>(w)->calls, QStringList{QStringLiteral("Navigate:http://127.0.0.1:1/start")});
            QCOMPARE(w->Startadresse, QStringLiteral("http://127.0.0.1:1/start"));
        } else {
            // The box comes while the splash screen is up and before the wait begins.
            QCOMPARE(order, QStringList{QStringLiteral("box, splash 1, clock 1000")});
            QCOMPARE(ui.boxTexts(), QStringList{kMissing});
            QVERIFY(engineOf<FakeEngine>(w)->calls.isEmpty());
            QVERIFY(w->Startadresse.isEmpty());
        }
    }

    void splashClosesBeforeTheMainWindowShows()
    {
        TestEnv env;
        RecordingUi ui;
        ui.fakeClock = 0;
        env.writeStartSite("x\r\n");
        bool mainVisibleAtSplashClose = true;
        ui.clockStep = 0.5;
        int pumps = 0;
        // The splash screen is the oldest window during the wait.
        ui.whileBoxOpen = nullptr;
        QMetaObject::Connection c;
        auto watch = [&] {
            if (frmSplash *s = forms::sharedIfLoaded<frmSplash>(test::runtime())) {
                c = QObject::connect(s, &Form::unloaded, [&] {
                    mainVisibleAtSplashClose = Module1::mainWindow() && Module1::mainWindow()->isVisible();
                });
            }
        };
        QTimer::singleShot(0, [&] { ++pumps; watch(); });
        Module1::Main(test::runtime(), test::disk(), test::opener());
        QVERIFY(pumps > 0);
        QVERIFY(!mainVisibleAtSplashClose);
        QVERIFY(Module1::mainWindow()->isVisible());
    }

    void versionAndSplashTexts()
    {
        TestEnv env;
        RecordingUi ui;
        frmSplash &splash = forms::shared<frmSplash>(test::runtime());
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version 1.0.1"));
        QCOMPARE(splash.lblProductName->text(), QStringLiteral("ZARVOBrowser mini"));
        QCOMPARE(splash.lblPlatform->text(), QStringLiteral("ab Windows 95"));
        QCOMPARE(splash.client()->size(), QSize(twips::px(7950), twips::px(4710)));
    }

    // The about command shows the dialog modally over its main window, at its fixed place;
    // the main window takes no input until the dialog is closed, and the command waits.
    void modalOverItsMainWindow()
    {
        TestEnv env;
        RecordingUi ui;
        FakeEngine::install();
        env.writeStartSite("http://start/\r\n");
        auto *main = new frmMain(test::runtime(), test::disk(), test::opener());
        main->Show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        FakeEngine *engine = engineOf<FakeEngine>(main);
        const QPoint okInMain = main->Command1->mapTo(main, main->Command1->rect().center());
        engine->calls.clear();

        bool commandReturned = false;
        whileAboutOpen(
            [&](frmAbout1 *about) {
                QVERIFY(!commandReturned);
                QCOMPARE(QApplication::activeModalWidget(), about);
                QCOMPARE(about->parentWidget(), main);
                QCOMPARE(about->client()->mapToGlobal(QPoint(0, 0)), QPoint(twips::px(2340), twips::px(1935)));
                QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, okInMain);
                QVERIFY(engine->calls.isEmpty());
                about->cmdOK->click();
            },
            [&] {
                main->mnuHelpAbout_Click();
                commandReturned = true;
            });
        QVERIFY(commandReturned);
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, okInMain);
        QCOMPARE(engine->calls, QStringList{QStringLiteral("Navigate:") + main->Text1->text()});
    }
    // The splash screen as it is built, then as its load handler leaves it: the labels that
    // are sized to their text keep their left edge (the title) or their right edge.
    void splashLayout()
    {
        TestEnv env;
        RecordingUi ui;
        const ExpectedFont arial825{QStringLiteral("Arial"), 8.25};
        {
            frmSplash built(test::runtime());
            QCOMPARE(built.client()->size(), QSize(twips::px(7950), twips::px(4710)));
            QVERIFY(built.windowFlags() & Qt::FramelessWindowHint);
            compareControls(built.client(), {{QStringLiteral("fraMainFrame"), 45, -15, 7860, 4590, {}, {}}});
            compareControls(built.fraMainFrame, {
                {QStringLiteral("lblProductName"), 360, 360, 2430, 1245, {}, ExpectedFont{QStringLiteral("Arial"), 32.25, true}},
                {QStringLiteral("Image1"), 240, 1800, 2295, 1695, {}, {}},
                {QStringLiteral("lblPlatform"), 5565, 2400, 1440, 240, QStringLiteral("ab Windows 95"),
                 ExpectedFont{QStringLiteral("Arial"), 9.75, true}},
                {QStringLiteral("lblVersion"), 6120, 2760, 885, 285, {}, ExpectedFont{QStringLiteral("Arial"), 12, true}},
                {QStringLiteral("lblCopyright"), 4680, 3120, 2415, 255, {}, arial825},
                {QStringLiteral("lblCopyrightText"), 5640, 3120, 1695, 255, {}, windowFont()},
                {QStringLiteral("lblCompany"), 4710, 3480, 2415, 255, {}, arial825},
                {QStringLiteral("lblCompanyText"), 5760, 3480, 1575, 735, {}, windowFont()},
                {QStringLiteral("lblWarning"), 300, 3720, 6855, 195, QString(), arial825},
            });
            if (QTest::currentTestFailed())
                return;
            for (QLabel *label : {built.lblCopyright, built.lblCopyrightText, built.lblCompany, built.lblCompanyText})
                QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));
        }

        frmSplash &splash = forms::shared<frmSplash>(test::runtime());
        QCOMPARE(splash.lblProductName->text(), QStringLiteral("ZARVOBrowser mini"));
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version 1.0.1"));
        QCOMPARE(splash.lblProductName->pos(), QPoint(twips::px(360), twips::px(360)));
        QVERIFY(splash.lblProductName->width() >= splash.lblProductName->sizeHint().width());
        const QList<std::pair<QLabel *, int>> rightAligned{{splash.lblPlatform, 5565 + 1440}, {splash.lblVersion, 6120 + 885}};
        for (const auto &[label, rightEdge] : rightAligned) {
            QCOMPARE(label->geometry().right() + 1, twips::px(rightEdge));
            QVERIFY(label->width() >= label->sizeHint().width());
            QVERIFY(label->alignment() & Qt::AlignRight);
        }
        // The same picture as the about dialog's left one.
        registry::Registry registryStore(env.disk());
        frmAbout1 about(test::runtime(), registryStore, test::launcher());
        QVERIFY(!splash.Image1->pixmap().isNull());
        QCOMPARE(splash.Image1->pixmap().toImage(), about.Image1->pixmap().toImage());
    }

    void unreadableStartFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asDirectory");
        QTest::addColumn<QString>("expectedBox");
        QTest::newRow("zero bytes") << QByteArray() << false << QStringLiteral("Fehlernummer: 62");
        QTest::newRow("directory in its place") << QByteArray() << true << QString(); // not a file: missing
    }

    void unreadableStartFileIsReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asDirectory);
        QFETCH(QString, expectedBox);
        TestEnv env;
        RecordingUi ui;
        if (asDirectory)
            QDir(env.cwd()).mkdir(QStringLiteral("StartSite.brw"));
        else
            env.writeStartSite(bytes);
        frmMain *w = loadStartupWindow();
        QCOMPARE(ui.boxes.size(), 1);
        if (expectedBox.isEmpty())
            QCOMPARE(ui.boxes.first().text, kMissing);
        else
            QVERIFY2(ui.boxes.first().text.endsWith(expectedBox), qPrintable(ui.boxes.first().text));
        QCOMPARE(w->Text1->text(), QStringLiteral("http://"));
        QVERIFY(engineOf<FakeEngine>(w)->calls.isEmpty());
    }

    void commandsReachTheEngine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("OK with empty box") << "ok" << "" << QStringList{"Navigate:"};
        QTest::newRow("Enter with empty box") << "enter" << "" << QStringList{"Navigate:"};
        QTest::newRow("OK passes the text unchanged") << "ok" << "  example.org/a b " << QStringList{"Navigate:  example.org/a b "};
        QTest::newRow("Aktualisieren") << "refresh" << "" << QStringList{"Refresh"};
        QTest::newRow("menu Aktualisieren") << "menuRefresh" << "" << QStringList{"Refresh"};
        QTest::newRow("Startseite") << "home" << "" << QStringList{"Navigate:http://start.invalid/"};
        QTest::newRow("IE-Startseite") << "ieHome" << "" << QStringList{"GoHome"};
        QTest::newRow("Drucken") << "print" << "" << QStringList{"Print:true"};
        QTest::newRow("Stop") << "stop" << "" << QStringList{"Stop"};
    }

    void commandsReachTheEngine()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start.invalid/\r\n");
        frmMain *w = loadStartupWindow();
        FakeEngine *e = engineOf<FakeEngine>(w);
        e->calls.clear();
        w->Text1->setText(typed);
        if (command == QLatin1String("ok"))
            w->Command1->click();
        else if (command == QLatin1String("enter"))
            QTest::keyClick(w->Text1, Qt::Key_Return);
        else if (command == QLatin1String("refresh"))
            w->Command7->click();
        else if (command == QLatin1String("menuRefresh"))
            w->mnuViewRefresh->trigger();
        else if (command == QLatin1String("home"))
            w->Command4->click();
        else if (command == QLatin1String("ieHome"))
            w->Command2->click();
        else if (command == QLatin1String("print"))
            w->mnuFilePrint->trigger();
        else if (command == QLatin1String("stop"))
            w->mnuFileMRU->trigger();
        QCOMPARE(e->calls, calls);
        QCOMPARE(ui.beeps, 0);
    }

    void backBeepsOnTheFirstPage()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        engineOf<FakeEngine>(w)->failGoBack = true;
        w->Command6->click();
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(ui.boxes.size(), 0);
        engineOf<FakeEngine>(w)->failGoBack = false;
        w->Command6->click();
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(engineOf<FakeEngine>(w)->calls.count(QStringLiteral("GoBack")), 2);
    }

    // "Ö&ffnen" asks the window's own dialog, which keeps the name last chosen: a cancel goes on
    // with that name, empty while none was ever chosen.
    void openFileNavigatesWithTheNameTheDialogHolds_data()
    {
        QTest::addColumn<QStringList>("answers"); // "<cancel>" for a cancelled dialog
        QTest::addColumn<QStringList>("calls");
        const QString cancel = QStringLiteral("<cancel>");
        QTest::newRow("a file chosen") << QStringList{"/tmp/seite.html"} << QStringList{"Navigate:/tmp/seite.html"};
        QTest::newRow("cancelled before any choice") << QStringList{cancel} << QStringList{"Navigate:"};
        QTest::newRow("cancelled after a choice") << QStringList{"/tmp/seite.html", cancel}
                                                  << QStringList{"Navigate:/tmp/seite.html", "Navigate:/tmp/seite.html"};
        QTest::newRow("another file after a cancel")
            << QStringList{"/tmp/seite.html", cancel, "/tmp/andere.html"}
            << QStringList{"Navigate:/tmp/seite.html", "Navigate:/tmp/seite.html", "Navigate:/tmp/andere.html"};
    }

    void openFileNavigatesWithTheNameTheDialogHolds()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, calls);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        FakeEngine *e = engineOf<FakeEngine>(w);
        e->calls.clear();
        for (const QString &answer : answers) {
            ui.openAnswers.enqueue(answer == QLatin1String("<cancel>") ? std::nullopt : std::optional<QString>(answer));
            w->offnen->trigger();
        }
        QCOMPARE(e->calls, calls);
        QCOMPARE(ui.boxes.size(), 0);
        // A pop-up main window has a dialog of its own, which holds no name yet.
        WebEngine *handedOver = e->raiseNewWindow();
        auto *popup = qobject_cast<frmMain *>(handedOver ? handedOver->widget()->window() : nullptr);
        QVERIFY(popup && popup != w);
        engineOf<FakeEngine>(popup)->calls.clear();
        popup->offnen->trigger();
        QCOMPARE(engineOf<FakeEngine>(popup)->calls, QStringList{QStringLiteral("Navigate:")});
    }

    // The platform's open-file dialog: one per window, kept with its name, and a typed name that
    // names no file is taken like any other.
    void openFileDialogTakesATypedNameAndKeepsIt()
    {
        TestEnv env;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        w->Show();
        auto *other = new frmMain(test::runtime(), test::disk(), test::opener());
        other->Load();
        other->Show();
        const QString typed = env.cwd() + QStringLiteral("/gibt-es-nicht.html");

        FileDialogUser user;
        user.next([&](QFileDialog *dialog) { user.type(dialog, typed); });
        w->offnen->trigger();
        QVERIFY2(user.finished(), "the dialog stayed open");
        QVERIFY2(!user.refused, "the typed name was refused");
        QCOMPARE(w->dlgCommonDialog->FileName, typed);

        user.next([](QFileDialog *dialog) { dialog->reject(); });
        w->offnen->trigger();
        QVERIFY(user.finished());
        QCOMPARE(user.shownName, QStringLiteral("gibt-es-nicht.html")); // it opened holding the name
        QCOMPARE(w->dlgCommonDialog->FileName, typed);
        QCOMPARE(w->findChildren<QFileDialog *>().size(), 1);
        QCOMPARE(engineOf<FakeEngine>(w)->calls.mid(1), (QStringList{QStringLiteral("Navigate:") + typed, QStringLiteral("Navigate:") + typed}));

        user.next([](QFileDialog *dialog) { dialog->reject(); });
        other->offnen->trigger();
        QVERIFY(user.finished());
        QCOMPARE(user.shownName, QString());
        QCOMPARE(other->dlgCommonDialog->FileName, QString());
        QVERIFY(!other->findChildren<QFileDialog *>().contains(w->findChild<QFileDialog *>()));
    }

    void engineEventsUpdateTheWindow()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        FakeEngine *e = engineOf<FakeEngine>(w);
        e->raiseLoadStarted();
        QCOMPARE(w->sbStatusBar->panelText(1), QStringLiteral("laden..."));
        QVERIFY(e->silent); // Check1 starts ticked
        w->Text1->setText(QStringLiteral("getippt"));
        e->locationURL = QStringLiteral("http://top.invalid/");
        e->locationName = QStringLiteral("Oberste Seite");
        e->raiseDocumentComplete(QStringLiteral("http://frame.invalid/"));
        QCOMPARE(w->Text1->text(), QStringLiteral("http://top.invalid/"));
        QCOMPARE(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"));
        QCOMPARE(w->sbStatusBar->panelText(4), QStringLiteral("Oberste Seite"));

        // Unticking the box takes effect at the next download only.
        w->Check1->setChecked(false);
        QVERIFY(e->silent);
        e->raiseLoadStarted();
        QVERIFY(!e->silent);
    }

    void progressArithmetic_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("progressMax");
        QTest::addColumn<float>("expected"); // -1: unchanged
        QTest::newRow("-1 gives 0") << -1 << 100 << 0.0f;
        QTest::newRow("0 gives 0") << 0 << 0 << 0.0f;
        QTest::newRow("50 of 200") << 50 << 200 << 25.0f;
        QTest::newRow("1 of 3 keeps its fraction") << 1 << 3 << 33.333332f;
        QTest::newRow("equal") << 70 << 70 << 100.0f;
        QTest::newRow("above 100 refused") << 300 << 200 << -1.0f;
        QTest::newRow("max 0") << 5 << 0 << -1.0f;
        QTest::newRow("max negative") << 5 << -4 << -1.0f;
        QTest::newRow("overflow of the product") << 21474837 << 30000000 << -1.0f;
        QTest::newRow("largest product") << 21474836 << 21474836 << 100.0f;
    }

    void progressArithmetic()
    {
        QFETCH(int, progress);
        QFETCH(int, progressMax);
        QFETCH(float, expected);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        engineOf<FakeEngine>(w)->raiseProgress(17, 100); // a value to keep
        QCOMPARE(w->ProgressBar1->valueF(), 17.0f);
        engineOf<FakeEngine>(w)->raiseProgress(progress, progressMax);
        QCOMPARE(w->ProgressBar1->valueF(), expected < 0 ? 17.0f : expected);
    }

    void navigateErrorShowsTheBoxThenTheErrorPage_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("Check1 ticked") << true;
        QTest::newRow("Check1 unticked") << false;
    }

    void navigateErrorShowsTheBoxThenTheErrorPage()
    {
        QFETCH(bool, ticked);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        FakeEngine *e = engineOf<FakeEngine>(w);
        w->Check1->setChecked(ticked);
        e->calls.clear();
        QStringList callsWhileBoxOpen{QStringLiteral("not shown")};
        ui.whileBoxOpen = [&](const ShownBox &box) {
            callsWhileBoxOpen = e->calls;
            QCOMPARE(box.text, QStringLiteral("Fehler beim Laden! Internetverbindung sowie Adresse überprüfen"));
            QCOMPARE(box.title, QStringLiteral("Fehler"));
            QCOMPARE(box.icon, MsgIcon::Error);
        };
        e->raiseNavigateError(QStringLiteral("http://x.invalid/"), 404);
        QCOMPARE(callsWhileBoxOpen, QStringList());
        QCOMPARE(e->calls, (QStringList{QStringLiteral("Silent:true"),
                                        QStringLiteral("Navigate:") + frmMain::errorPageAddress(404, QStringLiteral("http://x.invalid/"))}));
    }

    void errorPageAddress_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shownUrl");
        QTest::newRow("404") << 404 << "http://a.invalid/x?y=1" << "http://a.invalid/x?y=1";
        QTest::newRow("negative code") << -5 << "http://b.invalid/" << "http://b.invalid/";
        QTest::newRow("markup in the address is escaped")
            << -105 << "http://c.invalid/<script>alert(1)</script>\"&'"
            << "http://c.invalid/&lt;script&gt;alert(1)&lt;/script&gt;&quot;&amp;&#39;";
    }

    void errorPageAddress()
    {
        QFETCH(int, code);
        QFETCH(QString, url);
        QFETCH(QString, shownUrl);
        const QString expected = QStringLiteral(
            "about:<html><body leftMargin=10 topMargin=10 marginheight=10>"
            "<p align=center><h2><b>Sorry... Zarvo konnte die angeforderte Seite konnte nicht laden.</b></h2></p>"
            "<p> </p><p align=center><h1><font color=red>Fehlercode: %1</font></h1><br>URL: %2</body></html>")
                                     .arg(code)
                                     .arg(shownUrl);
        QCOMPARE(frmMain::errorPageAddress(code, url), expected);
    }

    void newWindowRequestOpensAPopup_data()
    {
        QTest::addColumn<bool>("startFileThere");
        QTest::newRow("start file present") << true;
        QTest::newRow("start file missing") << false;
    }

    void newWindowRequestOpensAPopup()
    {
        QFETCH(bool, startFileThere);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start.invalid/\r\n");
        frmMain *w = loadStartupWindow();
        if (!startFileThere)
            QFile::remove(env.cwd() + QStringLiteral("/StartSite.brw"));
        const int before = WindowList::Count(test::runtime());
        bool popupVisibleAtBox = true;
        ui.whileBoxOpen = [&](const ShownBox &) {
            popupVisibleAtBox = test::newestWindow()->isVisible();
        };
        WebEngine *handedOver = engineOf<FakeEngine>(w)->raiseNewWindow();
        QCOMPARE(ui.beeps, 1);
        QCOMPARE(WindowList::Count(test::runtime()), before + 1);
        auto *popup = qobject_cast<frmMain *>(test::newestWindow());
        QVERIFY(popup && popup != w);
        QCOMPARE(handedOver, popup->WebBrowser1);
        QCOMPARE(popup->windowTitle(), QStringLiteral("Zarvo - neues Fenster"));
        QVERIFY(popup->isVisible());
        QVERIFY(!popup->mnuViewOptions->isEnabled());
        QVERIFY(!popup->Favoriten->isEnabled());
        QVERIFY(popup->mnuViewBrowser->isEnabled());
        QCOMPARE(popup->Text1->text(), QStringLiteral("http://"));
        QCOMPARE(Module1::mainWindow(), w);
        if (startFileThere) {
            QCOMPARE(engineOf<FakeEngine>(popup)->calls, QStringList{QStringLiteral("Navigate:http://start.invalid/")});
        } else {
            QCOMPARE(ui.boxTexts(), QStringList{kMissing});
            QVERIFY(!popupVisibleAtBox); // the message comes before the pop-up shows
            QCOMPARE(ui.events, (QStringList{QStringLiteral("box:") + kMissing, QStringLiteral("beep")}));
        }
        // A page in the pop-up gets a pop-up of its own.
        engineOf<FakeEngine>(popup)->raiseNewWindow();
        QCOMPARE(WindowList::Count(test::runtime()), before + 2);
        QCOMPARE(ui.beeps, 2);
    }

    void newWindowRequestBeepsAlsoWhenItFails()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        // An engine that cannot be created makes the request fail before the hand-over.
        test::runtime().setWebEngineFactory([](QWidget *) -> WebEngine * { throw Failure(ErrObjectNotSet); });
        WebEngine *handedOver = engineOf<FakeEngine>(w)->raiseNewWindow();
        FakeEngine::install();
        QCOMPARE(handedOver, nullptr);
        QCOMPARE(ui.beeps, 1);
    }

    void exitClosesTheWindow()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("x\r\n");
        frmMain *w = loadStartupWindow();
        QPointer<frmMain> guard(w);
        w->mnuFileExit->trigger();
        QVERIFY(!w->isLoaded());
        QCOMPARE(WindowList::Count(test::runtime()), 0);
    }
};

ZARVO_TEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
