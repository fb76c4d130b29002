// The about dialog and the system information launcher, over registry stores written as
// fixtures into the program's directory.

#include "info/frmAbout1.h"
#include "core/failure.h"
#include "core/generalformat.h"
#include "core/launcher.h"
#include "core/registry.h"
#include "forms/twips.h"
#include "support/recordinglauncher.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/aboutdialog.h"
#include "support/formsmain.h"
#include "support/layoutcheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QString kUnavailable = QStringLiteral("System-Informationen sind augenblicklich nicht verfügbar.");
const QByteArray kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
const QByteArray kTestKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n";
const QByteArray kMsInfoKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n";
const QByteArray kLocationKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n";
const qint32 kLocalMachine = static_cast<qint32>(registry::HKEY_LOCAL_MACHINE);

// A store holding the given lines in the key SOFTWARE\Test.
QByteArray testStore(const QByteArray &lines)
{
    return kHeader + kTestKey + lines + "\r\n";
}

void writeStore(const TestEnv &env, const QByteArray &bytes)
{
    TestEnv::writeFile(env.programDir() + QStringLiteral("/registry.reg"), bytes);
}

QByteArray utf16Store(const QByteArray &ansiText)
{
    QByteArray out("\xFF\xFE", 2);
    for (char c : ansiText) {
        out.append(c);
        out.append('\0');
    }
    return out;
}

} // namespace

class tst_info : public QObject
{
    Q_OBJECT

private slots:
    void getKeyValue_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<QString>("keyValIn");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("keyValOut");
        QTest::addColumn<bool>("raises");

        const QString key = QStringLiteral("SOFTWARE\\Test");
        const QString v = QStringLiteral("V");
        const QString before = QStringLiteral("vorher");
        QTest::newRow("text stored with its terminating zero")
            << testStore("\"V\"=\"/usr/bin/hardinfo\"") << key << v << QString() << true
            << QStringLiteral("/usr/bin/hardinfo") << false;
        QTest::newRow("text stored without a terminating zero: all bytes are text")
            << testStore("\"V\"=hex(1):2f,00,61,00,62,00") << key << v << QString() << true << QStringLiteral("/ab")
            << false;
        QTest::newRow("text with umlauts, in the ANSI code page")
            << testStore("\"V\"=\"C:\\\\Programme\\\\\xDC" "bersicht\"") << key << v << QString() << true
            << QStringLiteral("C:\\Programme\\Übersicht") << false;
        // 266 is stored as 0A 01 00 00: the last byte is taken for a terminating zero, so the
        // digits read "&h00010A", which the general formatting turns into its decimal value.
        QTest::newRow("REG_DWORD 266") << testStore("\"V\"=dword:0000010a") << key << v << QString() << true
                                       << QStringLiteral("266") << false;
        QTest::newRow("REG_DWORD with a last byte that is not zero")
            << testStore("\"V\"=dword:0100000a") << key << v << QString() << true << QStringLiteral("16777226")
            << false;
        QTest::newRow("1024 bytes: 1023 characters and the zero")
            << testStore("\"V\"=\"" + QByteArray(1023, 'a') + "\"") << key << v << QString() << true
            << QString(1023, QLatin1Char('a')) << false;
        QTest::newRow("1025 bytes do not fit")
            << testStore("\"V\"=\"" + QByteArray(1024, 'a') + "\"") << key << v << before << false << QString()
            << false;
        QTest::newRow("a value of zero bytes raises a failure")
            << testStore("\"V\"=hex(1):") << key << v << QString() << false << QString() << true;
        QTest::newRow("missing key") << testStore("\"V\"=\"x\"") << QStringLiteral("SOFTWARE\\Fehlt") << v << before
                                     << false << QString() << false;
        QTest::newRow("missing value") << testStore("\"V\"=\"x\"") << key << QStringLiteral("W") << before << false
                                       << QString() << false;
        QTest::newRow("no store at all") << QByteArray() << key << v << before << false << QString() << false;
        QTest::newRow("other type code: the text passed in stays")
            << testStore("\"V\"=hex(2):25,00,41,00,00,00") << key << v << before << true << before << false;
        QTest::newRow("names are compared without case")
            << testStore("\"V\"=\"eins\"") << QStringLiteral("software\\TEST") << QStringLiteral("v") << QString()
            << true << QStringLiteral("eins") << false;
        QTest::newRow("hex list continued over lines")
            << testStore("\"V\"=hex(1):2f,00,\\\r\n  62,00") << key << v << QString() << true << QStringLiteral("/b")
            << false;
        QTest::newRow("a value removed further down")
            << testStore("\"V\"=\"x\"\r\n\"V\"=-") << key << v << before << false << QString() << false;
        QTest::newRow("UTF-16 export file, as regedit writes it")
            << utf16Store(testStore("\"V\"=\"/usr/bin/hardinfo\"")) << key << v << QString() << true
            << QStringLiteral("/usr/bin/hardinfo") << false;
        QTest::newRow("unreadable lines are passed over")
            << testStore("V=kaputt\r\n\"W\"=dword:zz\r\n\"V\"=\"gut\"") << key << v << QString() << true
            << QStringLiteral("gut") << false;
    }

    void getKeyValue()
    {
        QFETCH(QByteArray, store);
        QFETCH(QString, keyName);
        QFETCH(QString, valueName);
        QFETCH(QString, keyValIn);
        QFETCH(bool, result);
        QFETCH(QString, keyValOut);
        QFETCH(bool, raises);

        TestEnv env;
        registry::Registry registryStore(env.disk());
        if (!store.isNull())
            writeStore(env, store);
        ProcessLauncher processes;
        frmAbout1 about(test::runtime(), registryStore, processes);
        QString KeyVal = keyValIn;
        const QString keyNameBefore = keyName;
        bool got = false;
        bool raised = false;
        try {
            got = about.GetKeyValue(kLocalMachine, keyName, valueName, KeyVal);
        } catch (const Failure &) {
            raised = true;
        }
        QCOMPARE(raised, raises);
        if (!raises) {
            QCOMPARE(got, result);
            QCOMPARE(KeyVal, keyValOut);
        }
        QCOMPARE(keyName, keyNameBefore);
        QCOMPARE(registryStore.openKeyCount(), 0);
    }

    // The lookup asks for read rights only: a store that refuses the rights to change keys,
    // as HKEY_LOCAL_MACHINE does for a standard user, still gives the value.
    void lookupAsksForReadRightsOnly()
    {
        TestEnv env;
        registry::Registry registryStore(env.disk());
        writeStore(env, testStore("\"V\"=\"/usr/bin/hardinfo\""));
        registry::HKEY key = 0;
        QCOMPARE(registryStore.RegOpenKeyExA(registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, 0x0002003F, &key),
                 registry::ERROR_ACCESS_DENIED);
        QCOMPARE(registryStore.openKeyCount(), 0);

        ProcessLauncher processes;
        frmAbout1 about(test::runtime(), registryStore, processes);
        QString KeyVal;
        QVERIFY(about.GetKeyValue(kLocalMachine, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("V"), KeyVal));
        QCOMPARE(KeyVal, QStringLiteral("/usr/bin/hardinfo"));
    }

    void queryReportsSizesAsWindowsDoes()
    {
        TestEnv env;
        registry::Registry registryStore(env.disk());
        writeStore(env, testStore("\"V\"=\"abc\""));
        registry::HKEY key = 0;
        QCOMPARE(registryStore.RegOpenKeyExA(registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, registry::KEY_READ, &key),
                 registry::ERROR_SUCCESS);
        unsigned char small[2] = {};
        registry::DWORD size = sizeof small;
        registry::DWORD type = 0;
        QCOMPARE(registryStore.RegQueryValueExA(key, "V", nullptr, &type, small, &size), registry::ERROR_MORE_DATA);
        QCOMPARE(size, registry::DWORD(4)); // "abc" and its zero
        QCOMPARE(type, registry::REG_SZ);
        QCOMPARE(registryStore.RegCloseKey(key), registry::ERROR_SUCCESS);
        QCOMPARE(registryStore.RegCloseKey(key), registry::ERROR_INVALID_HANDLE);
    }

    void generalFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("six digits") << QStringLiteral("&h00010A") << QStringLiteral("266");
        QTest::newRow("four digits are 16 bits") << QStringLiteral("&hFFFF") << QStringLiteral("-1");
        QTest::newRow("8000 as 16 bits") << QStringLiteral("&h8000") << QStringLiteral("-32768");
        QTest::newRow("eight digits are 32 bits") << QStringLiteral("&hFFFFFFFF") << QStringLiteral("-1");
        QTest::newRow("upper-case prefix") << QStringLiteral("&H0000FFFF") << QStringLiteral("65535");
        QTest::newRow("nine digits: no number") << QStringLiteral("&h123456789") << QStringLiteral("&h123456789");
        QTest::newRow("no digits") << QStringLiteral("&h") << QStringLiteral("&h");
        QTest::newRow("not hexadecimal") << QStringLiteral("&h0x1G") << QStringLiteral("&h0x1G");
        QTest::newRow("plain text") << QStringLiteral("/usr/bin/hardinfo") << QStringLiteral("/usr/bin/hardinfo");
    }

    void generalFormat()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        QCOMPARE(format::general(text), formatted);
    }

    void startSysInfo_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<bool>("toolInFolder");
        QTest::addColumn<bool>("startSucceeds");
        QTest::addColumn<QString>("program"); // %DIR% stands for the recorded folder
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("message");

        const QByteArray path = kMsInfoKey + "\"PATH\"=\"/usr/bin/hardinfo\"\r\n";
        const QByteArray location = kLocationKey + "\"MSINFO\"=\"%DIR%\"\r\n";
        const QString tool = QStringLiteral("%DIR%/MSINFO32.EXE");
        QTest::newRow("PATH present: its tool, MSINFO not read")
            << kHeader + path + location << true << true << QStringLiteral("/usr/bin/hardinfo") << QStringList() << false;
        QTest::newRow("PATH names a program whose path has a blank, unquoted: that program")
            << kHeader + kMsInfoKey + "\"PATH\"=\"%DIR%/MSINFO32.EXE\"\r\n" << true << true << tool << QStringList()
            << false;
        QTest::newRow("PATH missing, the folder holds MSINFO32.EXE")
            << kHeader + location << true << true << tool << QStringList() << false;
        QTest::newRow("PATH missing, the folder lacks MSINFO32.EXE")
            << kHeader + location << false << true << QString() << QStringList() << true;
        QTest::newRow("neither value") << kHeader + kTestKey << true << true << QString() << QStringList() << true;
        QTest::newRow("no store") << QByteArray() << true << true << QString() << QStringList() << true;
        QTest::newRow("PATH of zero bytes: the message at once, MSINFO not read")
            << kHeader + kMsInfoKey + "\"PATH\"=hex(1):\r\n" + location << true << true << QString() << QStringList()
            << true;
        QTest::newRow("PATH of an empty text names no program")
            << kHeader + kMsInfoKey + "\"PATH\"=\"\"\r\n" + location << true << true << QString() << QStringList()
            << true;
        QTest::newRow("a tool that cannot be started")
            << kHeader + path << false << false << QStringLiteral("/usr/bin/hardinfo") << QStringList() << true;
        QTest::newRow("blanks, quotes, ; $( ) and backticks are words, not shell")
            << kHeader + kMsInfoKey
                   + "\"PATH\"=\"/opt/werkzeug/info --bericht \\\"zwei Worte\\\" ;rm -rf $(id) `uname`\"\r\n"
            << false << true << QStringLiteral("/opt/werkzeug/info")
            << QStringList{QStringLiteral("--bericht"), QStringLiteral("zwei Worte"), QStringLiteral(";rm"),
                           QStringLiteral("-rf"), QStringLiteral("$(id)"), QStringLiteral("`uname`")}
            << false;
    }

    void startSysInfo()
    {
        QFETCH(QByteArray, store);
        QFETCH(bool, toolInFolder);
        QFETCH(bool, startSucceeds);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, message);

        TestEnv env;
        registry::Registry registryStore(env.disk());
        RecordingUi ui;
        RecordingLauncher launcher;
        launcher.answer = startSucceeds;
        // A folder with a blank in its name: the path of MSINFO32.EXE is one program.
        const QString folder = env.programDir() + QStringLiteral("/System Werkzeuge");
        QDir().mkpath(folder);
        if (toolInFolder) {
            TestEnv::writeFile(folder + QStringLiteral("/MSINFO32.EXE"), "#!/bin/sh\n");
            QFile::setPermissions(folder + QStringLiteral("/MSINFO32.EXE"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        if (!store.isNull())
            writeStore(env, QByteArray(store).replace("%DIR%", folder.toUtf8()));

        frmAbout1 about(test::runtime(), registryStore, launcher);
        about.StartSysInfo();

        if (program.isEmpty()) {
            QVERIFY(launcher.started.isEmpty());
        } else {
            QCOMPARE(launcher.started.size(), 1);
            QCOMPARE(launcher.started[0].program, QString(program).replace(QStringLiteral("%DIR%"), folder));
            QCOMPARE(launcher.started[0].arguments, arguments);
        }
        if (message) {
            QCOMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes[0].text, kUnavailable);
            QCOMPARE(ui.boxes[0].title, QStringLiteral("ZARVOBrowser mini"));
            QCOMPARE(ui.boxes[0].icon, MsgIcon::None);
        } else {
            QVERIFY(ui.boxes.isEmpty());
        }
        QCOMPARE(registryStore.openKeyCount(), 0);
    }

    // The real launcher hands the words to the program itself: nothing in the text runs.
    void realLauncherRunsNoShell()
    {
        TestEnv env;
        const QString dir = env.programDir();
        const QString script = dir + QStringLiteral("/args.sh");
        TestEnv::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.txt\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ProcessLauncher processes;
        // The program directory has a blank in its path: quotes keep it one word.
        const QString command = QStringLiteral("\"%1\" eins \"zwei drei\" ;touch a $(touch b) `touch c`").arg(script);
        QCOMPARE(runToEnd([&] { launch::startCommand(processes, command); }), 0);

        const QString out = script + QStringLiteral(".txt");
        QTRY_VERIFY_WITH_TIMEOUT(TestEnv::readFile(out).endsWith("c`\n"), 10000);
        QCOMPARE(TestEnv::readFile(out), QByteArray("eins\nzwei drei\n;touch\na\n$(touch\nb)\n`touch\nc`\n"));
        for (const QString &folder : {env.cwd(), dir})
            for (const char *name : {"/a", "/b", "/c", "/b)", "/c`"})
                QVERIFY(!QFile::exists(folder + QLatin1String(name)));

        QCOMPARE(runToEnd([&] { launch::startCommand(processes, QStringLiteral("\"%1/fehlt\"").arg(dir)); }), int(ErrFileNotFound));
        QCOMPARE(runToEnd([&] { launch::startCommand(processes, QStringLiteral("   ")); }), int(ErrInvalidCall));
    }

    void aboutLayout()
    {
        ProcessLauncher processes;
        TestEnv env;
        registry::Registry registryStore(env.disk());
        RecordingUi ui;
        frmAbout1 &about = forms::shared<frmAbout1>(test::runtime(), registryStore, processes);
        compareControls(about.client(), {
            {QStringLiteral("picIcon"), 240, 240, 540, 540, {}, {}},
            {QStringLiteral("lblTitle"), 1680, 840, 3885, 480, QStringLiteral("ZARVOBrowser mini"), windowFont()},
            {QStringLiteral("lblVersion"), 1680, 1560, 3885, 225, QStringLiteral("Version 1.0.1"), windowFont()},
            {QStringLiteral("Label3"), 1680, 2040, 3855, 855, QStringLiteral("kompakter Internetbrowser"), windowFont()},
            {QStringLiteral("Label1"), 5880, 1440, 1215, 615, {}, windowFont()},
            {QStringLiteral("Label2"), 1560, 4080, 4095, 255, {}, windowFont()},
            {QStringLiteral("Image2"), 5760, 240, 1335, 975, {}, {}},
            {QStringLiteral("Image1"), 0, 1080, 1455, 1095, {}, {}},
            {QStringLiteral("cmdOK"), 5760, 3360, 1260, 345, QStringLiteral("&OK"), {}},
            {QStringLiteral("cmdSysInfo"), 5760, 3840, 1245, 345, QStringLiteral("&System-Info..."), {}},
        });
        if (QTest::currentTestFailed())
            return;
        for (QLabel *label : {about.lblTitle, about.lblVersion, about.Label3, about.Label1, about.Label2})
            QVERIFY2(label->alignment() & Qt::AlignLeft, qPrintable(label->objectName()));
        QVERIFY(about.Label1->wordWrap());
        QVERIFY(!about.Image1->pixmap().isNull() && about.Image1->hasScaledContents());
        QVERIFY(!about.Image2->pixmap().isNull() && about.Image2->hasScaledContents());
        // The separator, given by its end points and widths: a grey line of one pixel on the
        // upper row of a white one of two, 15 twips longer.
        const auto line = [](int x1, int x2, int y, int pixels) {
            return QRect(QPoint(twips::px(x1), twips::px(y)), QPoint(twips::px(x2), twips::px(y) + pixels - 1));
        };
        QCOMPARE(about.Line1[0]->geometry(), line(720, 6269, 3120, 2));
        QCOMPARE(about.Line1[1]->geometry(), line(720, 6284, 3120, 1));
        const QImage white = about.Line1[0]->grab().toImage();
        const QImage grey = about.Line1[1]->grab().toImage();
        QCOMPARE(white.pixelColor(white.width() / 2, 1), QColor(255, 255, 255));
        QCOMPARE(grey.pixelColor(grey.width() / 2, 0), QColor(128, 128, 128));
        QCOMPARE(about.client()->size(), QSize(twips::px(7380), twips::px(4365)));
        const Qt::WindowFlags flags = about.windowFlags();
        QCOMPARE(about.windowType(), Qt::Dialog);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(about.Label3->text(), QStringLiteral("kompakter Internetbrowser"));
        QCOMPARE(about.cmdOK->text(), QStringLiteral("&OK"));
        QCOMPARE(about.cmdSysInfo->text(), QStringLiteral("&System-Info..."));
        QVERIFY(about.cmdOK->isDefault());
        QVERIFY(!about.Label1->text().isEmpty());
        QVERIFY(!about.Label2->text().isEmpty());
        QCOMPARE(about.picIcon->pixmap().size(), QSize(32, 32));
        // The separator: a grey line on the upper row of a white one, one pixel longer.
        QCOMPARE(about.Line1[1]->geometry().top(), about.Line1[0]->geometry().top());
        QCOMPARE(about.Line1[1]->width(), about.Line1[0]->width() + 1);
        QCOMPARE(about.Line1[0]->height(), 2);
    }

    void textsAtEveryShowing_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("OK") << QStringLiteral("ok");
        QTest::newRow("Enter") << QStringLiteral("enter");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("Alt+O") << QStringLiteral("alt-o");
        QTest::newRow("close box") << QStringLiteral("closebox");
    }

    void textsAtEveryShowing()
    {
        QFETCH(QString, closeBy);
        ProcessLauncher processes;
        TestEnv env;
        registry::Registry registryStore(env.disk());
        RecordingUi ui;
        QWidget owner;
        owner.show();
        QPointer<frmAbout1> first;
        for (int showing = 1; showing <= 2; ++showing) {
            whileAboutOpen(
                [&](frmAbout1 *about) {
                    QVERIFY(about != first);
                    if (!first)
                        first = about;
                    QCOMPARE(about->windowTitle(), QStringLiteral("ZARVOBrowser mini-Info"));
                    QCOMPARE(about->lblTitle->text(), QStringLiteral("ZARVOBrowser mini"));
                    QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 1.0.1"));
                    QTRY_COMPARE(QApplication::focusWidget(), about->cmdOK);
                    // What the next showing must set afresh.
                    about->lblTitle->clear();
                    about->lblVersion->clear();
                    about->setWindowTitle(QString());
                    if (closeBy == QLatin1String("ok"))
                        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
                    else if (closeBy == QLatin1String("enter"))
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    else if (closeBy == QLatin1String("esc"))
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    else if (closeBy == QLatin1String("alt-o"))
                        QTest::keyClick(about->windowHandle(), Qt::Key_O, Qt::AltModifier);
                    else
                        about->close();
                    const QPointer<frmAbout1> closing(about); // an access key closes it a moment later
                    QTRY_VERIFY(!closing || !closing->isLoaded());
                },
                [&] { forms::shared<frmAbout1>(test::runtime(), registryStore, processes).ShowModal(&owner); });
            QVERIFY(!forms::sharedIfLoaded<frmAbout1>(test::runtime()));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!first); // closing discarded it
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Enter presses the focused button; "&System-Info..." keeps the dialog open.
    void systemInfoButtonKeepsTheDialogOpen()
    {
        TestEnv env;
        registry::Registry registryStore(env.disk());
        RecordingUi ui;
        RecordingLauncher launcher;
        writeStore(env, kHeader + kMsInfoKey + "\"PATH\"=\"/usr/bin/hardinfo\"\r\n");
        QWidget owner;
        owner.show();
        whileAboutOpen(
            [&](frmAbout1 *about) {
                QTRY_COMPARE(QApplication::focusWidget(), about->cmdOK);
                // An access key presses its button the way a click does, shown briefly.
                QTest::keyClick(about->windowHandle(), Qt::Key_S, Qt::AltModifier);
                QTRY_COMPARE(launcher.started.size(), 1);
                about->cmdOK->setFocus();
                QTest::keyClick(about->cmdOK, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), about->cmdSysInfo);
                QTest::keyClick(about->cmdSysInfo, Qt::Key_Return);
                QCOMPARE(launcher.started.size(), 2);
                QVERIFY(about->isLoaded());
                QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
                QCOMPARE(launcher.started.size(), 3);
                QCOMPARE(launcher.started[2].program, QStringLiteral("/usr/bin/hardinfo"));
                QVERIFY(about->isLoaded());
                QVERIFY(ui.boxes.isEmpty());
                about->cmdOK->click();
            },
            [&] { forms::shared<frmAbout1>(test::runtime(), registryStore, launcher).ShowModal(&owner); });
    }
};

ZARVO_FORMS_TEST_MAIN(tst_info)
#include "tst_info.moc"
