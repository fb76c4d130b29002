// The start address file and the dialog "Startadresse ändern".

#include "app/module1.h"
#include "browser/frmMain.h"
#include "core/ansi.h"
#include "core/failure.h"
#include "core/filelayer.h"
#include "forms/twips.h"
#include "startaddress/Form1.h"
#include "files/startaddressfile.h"
#include "support/engineof.h"
#include "support/fakeengine.h"
#include "support/layoutcheck.h"
#include "support/mainwindow.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QString kSaved =
    QStringLiteral("Einstellungen gespeichert. Änderung möglicherweise erst nach einem Browser-Neustart aktiv");
const QString kNotEqual = QStringLiteral("Speichern fehlgeschlagen!");
const QString kEmpty = QStringLiteral("Bitte eine Adresse eingeben oder auf Abbrechen klicken");
const QString kFailure = QStringLiteral("Fehler ist aufgetreten: Fehlernummer: ");



// Opens the dialog from the main window's "&Optionen..." while its engine shows address.
Form1 *openDialog(frmMain *w, const QString &address)
{
    engineOf<FakeEngine>(w)->locationURL = address;
    w->mnuViewOptions_Click();
    return forms::sharedIfLoaded<Form1>(test::runtime());
}

QString startSitePath(const TestEnv &env)
{
    return env.cwd() + QStringLiteral("/StartSite.brw");
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

class tst_startaddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeEngine::install(); }

    // A strange StartSite.brw neither hangs nor crashes a main window's load.
    void strangeFileAtLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        const QByteArray big(8 * 1024 * 1024, 'a');
        QTest::newRow("megabytes without a line end") << big << QString::fromLatin1(big);
        QTest::newRow("megabytes of lines") << QByteArray("http://first/\r\n").repeated(500000)
                                            << QStringLiteral("http://first/");
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 131 + 7) % 256));
        // The field ends at the first comma, CR or LF among those bytes.
        const qsizetype cut = std::min({binary.indexOf(','), binary.indexOf('\r'), binary.indexOf('\n')});
        QTest::newRow("binary bytes") << binary << ansi::decode(binary.left(cut));
        QTest::newRow("no line end") << QByteArray("http://example.com/") << QStringLiteral("http://example.com/");
    }
    void strangeFileAtLoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite(bytes);
        frmMain *w = loadStartupWindow();
        QCOMPARE(w->Startadresse.size(), expected.size());
        QCOMPARE(w->Startadresse, expected);
        QCOMPARE(engineOf<FakeEngine>(w)->calls, QStringList{QStringLiteral("Navigate:") + expected});
        QVERIFY(ui.boxes.isEmpty());
    }

    void dialogLayout()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        Form1 *dialog = openDialog(loadStartupWindow(), QStringLiteral("http://shown/"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Startadresse ändern"));
        QCOMPARE(dialog->client()->size(), QSize(twips::px(10200), twips::px(1560)));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool); // not in the taskbar
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dialog->font().family(), windowFont().family);
        QCOMPARE(dialog->font().pointSizeF(), windowFont().points);
        compareControls(dialog->client(), {
            {QStringLiteral("Label1"), 360, 120, 7575, 255, QStringLiteral("Startseite eingeben :"), windowFont()},
            {QStringLiteral("Text1"), 360, 360, 8175, 375, QString(), windowFont()},
            {QStringLiteral("Command1"), 8880, 360, 1095, 375, QStringLiteral("OK"), ExpectedFont{QStringLiteral("Comic Sans MS"), 12}},
            {QStringLiteral("Command3"), 360, 960, 4575, 375, QStringLiteral("aktuelle Seite übernehmen"), windowFont()},
            {QStringLiteral("Command2"), 8880, 960, 1095, 375, QStringLiteral("Abbrechen"),
             ExpectedFont{QStringLiteral("Comic Sans MS"), 8.25}},
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(dialog->Label1->text(), QStringLiteral("Startseite eingeben :"));
        QCOMPARE(dialog->Command1->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->Command2->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(dialog->Command3->text(), QStringLiteral("aktuelle Seite übernehmen"));
        QCOMPARE(dialog->Command1->font().pointSizeF(), 12.0);
        QCOMPARE(dialog->Command2->font().pointSizeF(), 8.25);
        QCOMPARE(dialog->Text1->text(), QString());

        QCOMPARE(dialog->focusWidget(), dialog->Text1);
        QCOMPARE(dialog->Text1->nextInFocusChain(), dialog->Command1);
        QCOMPARE(dialog->Command1->nextInFocusChain(), dialog->Command2);
        QCOMPARE(dialog->Command2->nextInFocusChain(), dialog->Command3);

        // Neither Enter nor Esc presses a button.
        dialog->Text1->setText(QStringLiteral("http://typed/"));
        QTest::keyClick(dialog->Text1, Qt::Key_Return);
        QTest::keyClick(dialog->Text1, Qt::Key_Escape);
        dialog->Command1->setFocus();
        QTest::keyClick(dialog->Command1, Qt::Key_Return);
        QVERIFY(ui.boxes.isEmpty());
        QVERIFY(dialog->isLoaded());
        QVERIFY(!QFile::exists(startSitePath(env)) || TestEnv::readFile(startSitePath(env)) == "http://start/\r\n");
    }

    // "aktuelle Seite übernehmen" gives the address taken at the last opening; a second opening
    // renews it and keeps the typed text.
    void takeOverCurrentPage()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        frmMain *w = loadStartupWindow();
        Form1 *dialog = openDialog(w, QStringLiteral("http://first/"));
        QCOMPARE(dialog->Tag, QStringLiteral("http://first/"));
        engineOf<FakeEngine>(w)->locationURL = QStringLiteral("http://moved-on/");
        dialog->Command3->click();
        QCOMPARE(dialog->Text1->text(), QStringLiteral("http://first/"));

        dialog->Text1->setText(QStringLiteral("typed"));
        QCOMPARE(openDialog(w, QStringLiteral("http://second/")), dialog);
        QCOMPARE(dialog->Tag, QStringLiteral("http://second/"));
        QCOMPARE(dialog->Text1->text(), QStringLiteral("typed"));
        dialog->Command3->click();
        QCOMPARE(dialog->Text1->text(), QStringLiteral("http://second/"));
    }

    void cancelAndCloseBoxSaveNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndCloseBoxSaveNothing()
    {
        QFETCH(bool, closeBox);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        frmMain *w = loadStartupWindow();
        QPointer<Form1> dialog = openDialog(w, QStringLiteral("http://shown/"));
        dialog->Text1->setText(QStringLiteral("http://new/"));
        if (closeBox)
            dialog->close();
        else
            dialog->Command2->click();
        QVERIFY(!dialog || !dialog->isLoaded());
        QCOMPARE(TestEnv::readFile(startSitePath(env)), QByteArray("http://start/\r\n"));
        // The next opening makes a fresh dialog with an empty box.
        Form1 *again = openDialog(w, QStringLiteral("http://shown/"));
        QCOMPARE(again->Text1->text(), QString());
        QVERIFY(ui.boxes.isEmpty());
    }

    void okWithEmptyBoxWarns()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        Form1 *dialog = openDialog(loadStartupWindow(), QStringLiteral("http://shown/"));
        dialog->Command1->click();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].text, kEmpty);
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Achtung"));
        QCOMPARE(ui.boxes[0].icon, MsgIcon::Warning);
        QVERIFY(dialog->isLoaded());
        QCOMPARE(TestEnv::readFile(startSitePath(env)), QByteArray("http://start/\r\n"));
    }

    // Saved, but read back different: the file keeps the new line, the dialog its text.
    void okNotReadBackEqual_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("nextStart");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
        QTest::newRow("comma") << QStringLiteral("http://a/?x=1,2") << QStringLiteral("http://a/?x=1");
    }
    void okNotReadBackEqual()
    {
        QFETCH(QString, address);
        QFETCH(QString, nextStart);
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        frmMain *w = loadStartupWindow();
        Form1 *dialog = openDialog(w, QStringLiteral("http://shown/"));
        dialog->Text1->setText(address);
        dialog->Command1->click();
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].text, kNotEqual);
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Fehler"));
        QCOMPARE(ui.boxes[0].icon, MsgIcon::Error);
        QVERIFY(dialog->isLoaded());
        QCOMPARE(dialog->Text1->text(), address);
        QCOMPARE(TestEnv::readFile(startSitePath(env)), ansi::encode(address) + "\r\n");
        QCOMPARE(w->Startadresse, QStringLiteral("http://start/"));
        QCOMPARE(engineOf<FakeEngine>(w)->calls, QStringList{QStringLiteral("Navigate:http://start/")});

        // A main window that loads later opens what reads back.
        auto *later = new frmMain(test::runtime(), test::disk(), test::opener());
        later->Load();
        QCOMPARE(later->Startadresse, nextStart);
    }

    // The information box comes first; only when it is closed does the start-up main window
    // take and open the new address, and the dialog close. A pop-up keeps its own address.
    void okSavesAndOpens()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        frmMain *w = loadStartupWindow();
        auto *popup = new frmMain(test::runtime(), test::disk(), test::opener());
        popup->Load();
        engineOf<FakeEngine>(w)->calls.clear();
        engineOf<FakeEngine>(popup)->calls.clear();
        QPointer<Form1> dialog = openDialog(w, QStringLiteral("http://shown/"));
        dialog->Text1->setText(QStringLiteral("http://new.example/"));

        bool checkedWhileOpen = false;
        ui.whileBoxOpen = [&](const ShownBox &box) {
            QCOMPARE(box.text, kSaved);
            QCOMPARE(box.title, QStringLiteral("Adresse geändert."));
            QCOMPARE(box.icon, MsgIcon::Information);
            QCOMPARE(TestEnv::readFile(startSitePath(env)), QByteArray("http://new.example/\r\n"));
            QVERIFY(engineOf<FakeEngine>(w)->calls.isEmpty());
            QCOMPARE(w->Startadresse, QStringLiteral("http://start/"));
            QVERIFY(dialog && dialog->isLoaded());
            checkedWhileOpen = true;
        };
        dialog->Command1->click();
        QVERIFY(checkedWhileOpen);
        QCOMPARE(ui.boxTexts(), QStringList{kSaved});
        QCOMPARE(w->Startadresse, QStringLiteral("http://new.example/"));
        QCOMPARE(engineOf<FakeEngine>(w)->calls, QStringList{QStringLiteral("Navigate:http://new.example/")});
        QVERIFY(!dialog || !dialog->isLoaded());
        QCOMPARE(popup->Startadresse, QStringLiteral("http://start/"));
        QVERIFY(engineOf<FakeEngine>(popup)->calls.isEmpty());
    }

    // A long address is saved whole and reads back equal: no text box cuts it on the way.
    void okSavesALongAddressWhole()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        frmMain *w = loadStartupWindow();
        engineOf<FakeEngine>(w)->calls.clear();
        Form1 *dialog = openDialog(w, QStringLiteral("http://shown/"));
        const QString address = QStringLiteral("about:<p>") + QString(40000, QLatin1Char('z')) + QStringLiteral("</p>");
        dialog->Text1->setText(address);
        dialog->Command1->click();
        QCOMPARE(ui.boxTexts(), QStringList{kSaved});
        QCOMPARE(TestEnv::readFile(startSitePath(env)), address.toLatin1() + "\r\n");
        QCOMPARE(w->Startadresse, address);
        QCOMPARE(engineOf<FakeEngine>(w)->calls, QStringList{QStringLiteral("Navigate:") + address});
    }

    void okWhenSavingFails_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("number");
        // A removed directory gives whatever number the file layer finds for it.
        QTest::newRow("current directory removed") << "removed" << -1;
        QTest::newRow("directory in the file's place") << "directory" << int(ErrPathAccess);
        QTest::newRow("read-only current directory") << "readonly" << int(ErrPermission);
        QTest::newRow("read-only file") << "readonlyfile" << int(ErrPermission);
    }
    void okWhenSavingFails()
    {
        QFETCH(QString, obstacle);
        QFETCH(int, number);
        if ((obstacle == QLatin1String("readonly") || obstacle == QLatin1String("readonlyfile")) && runningAsRoot())
            QSKIP("Permission bits do not stop root");
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        frmMain *w = loadStartupWindow();
        engineOf<FakeEngine>(w)->calls.clear();
        Form1 *dialog = openDialog(w, QStringLiteral("http://shown/"));
        dialog->Text1->setText(QStringLiteral("http://new/"));

        const QString path = startSitePath(env);
        if (obstacle == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().rmdir(env.cwd()));
        } else if (obstacle == QLatin1String("directory")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir(env.cwd()).mkdir(QStringLiteral("StartSite.brw")));
        } else if (obstacle == QLatin1String("readonly")) {
            QVERIFY(QFile::setPermissions(env.cwd(), QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        }
        if (number < 0) {
            number = runToEnd([&] { env.disk().replaceAtomically(startaddress::kFileName, "x\r\n"); });
            QVERIFY(number > 0);
        }
        dialog->Command1->click();
        QFile::setPermissions(env.cwd(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].text, kFailure + QString::number(number));
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Fehler!"));
        QCOMPARE(ui.boxes[0].icon, MsgIcon::Error);
        QVERIFY(dialog->isLoaded());
        QCOMPARE(dialog->Text1->text(), QStringLiteral("http://new/"));
        QVERIFY(engineOf<FakeEngine>(w)->calls.isEmpty());
        QCOMPARE(w->Startadresse, QStringLiteral("http://start/"));
        if (obstacle.startsWith(QLatin1String("readonly")))
            QCOMPARE(TestEnv::readFile(path), QByteArray("http://start/\r\n"));
    }

    // Saved, but the start-up main window is gone: the step that needs it fails and is shown.
    void okWithoutStartupWindow()
    {
        TestEnv env;
        RecordingUi ui;
        env.writeStartSite("http://start/\r\n");
        auto *popup = new frmMain(test::runtime(), test::disk(), test::opener());
        popup->Load();
        Module1::setMainWindow(nullptr);
        engineOf<FakeEngine>(popup)->calls.clear();
        Form1 *dialog = openDialog(popup, QStringLiteral("http://shown/"));
        dialog->Text1->setText(QStringLiteral("http://new/"));
        dialog->Command1->click();
        QCOMPARE(ui.boxTexts(), (QStringList{kSaved, kFailure + QString::number(ErrObjectNotSet)}));
        QVERIFY(dialog->isLoaded());
        QCOMPARE(TestEnv::readFile(startSitePath(env)), QByteArray("http://new/\r\n"));
        QVERIFY(engineOf<FakeEngine>(popup)->calls.isEmpty());
    }
};

ZARVO_TEST_MAIN(tst_startaddress)
#include "tst_startaddress.moc"
