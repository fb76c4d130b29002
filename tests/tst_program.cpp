// The built program as a user starts it: first page, a stop request, cookies across a restart,
// the refusal to run as root with the engine's sandbox on, the start command of the run script
// and of the desktop launcher.

#include "startaddress/startaddressfile.h"
#include "support/httpserver.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <unistd.h>

using namespace zarvo::test;

class tst_program : public QObject
{
    Q_OBJECT

private:
    HttpServer server;
    QTemporaryDir home;

    // The command that the desktop launcher runs (its Exec line).
    static QString launcherCommand()
    {
        QFile desktopFile(QStringLiteral(ZARVO_DESKTOP_FILE));
        desktopFile.open(QIODevice::ReadOnly);
        for (const QByteArray &line : desktopFile.readAll().split('\n'))
            if (line.startsWith("Exec="))
                return QString::fromUtf8(line.mid(5)).section(QLatin1Char(' '), 0, 0);
        return {};
    }

    QProcessEnvironment environment(bool sandboxOff) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        if (sandboxOff)
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        return env;
    }

    // Starts the program in a working folder whose start address is the cookie page; returns
    // the cookie the page saw.
    QString runOnce(QProcess &program)
    {
        QTemporaryDir cwd;
        QFile start(cwd.filePath(QStringLiteral("StartSite.brw")));
        start.open(QIODevice::WriteOnly);
        start.write(server.url(QStringLiteral("/cookie")).toLatin1() + "\r\n");
        start.close();
        const int before = server.requests.size();
        program.setWorkingDirectory(cwd.path());
        program.setProcessEnvironment(environment(true));
        program.start(QStringLiteral(ZARVO_PROGRAM), {});
        const bool seen = QTest::qWaitFor(
            [&] {
                for (int i = before; i < server.requests.size(); ++i)
                    if (server.requests[i].startsWith(QLatin1String("/seen")))
                        return true;
                return false;
            },
            60000);
        if (!seen)
            return QStringLiteral("<no page>");
        for (int i = before; i < server.requests.size(); ++i)
            if (server.requests[i].startsWith(QLatin1String("/seen")))
                return QUrl::fromPercentEncoding(server.requests[i].section(QLatin1Char('='), 1).toLatin1());
        return {};
    }

private slots:
    void initTestCase()
    {
        server.page(QStringLiteral("/cookie"),
                    "<html><head><title>Keks</title></head><body><script>"
                    "var seen = document.cookie; document.cookie = 'z=keks; max-age=99999; path=/';"
                    "fetch('/seen?c=' + encodeURIComponent(seen));"
                    "</script></body></html>");
        server.page(QStringLiteral("/seen"), "ok");
    }

    void stopRequestClosesAndCookiesSurviveARestart()
    {
        for (const QString &expected : {QString(), QStringLiteral("z=keks")}) {
            QProcess program;
            QCOMPARE(runOnce(program), expected);
            ::kill(pid_t(program.processId()), SIGTERM);
            QVERIFY(program.waitForFinished(30000));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
        }
        // The closing start-up main window saved its geometry.
        QSettings saved(home.filePath(QStringLiteral("config/ZARVOBrowser mini/ZARVOBrowser mini.conf")),
                        QSettings::IniFormat);
        // The outer width: the client area's 15195 twips and the frame, as decimal text.
        bool number = false;
        const int width = saved.value(QStringLiteral("Settings/MainWidth")).toString().toInt(&number);
        QVERIFY(number);
        QVERIFY2(width >= 15195 && width < 15195 + 40 * 15, qPrintable(QString::number(width)));
    }

    // The start command starts the program in the folder of the user's start address file:
    // the program's own folder for a build-tree run, the user's own folder for an installed
    // program. A folder without StartSite.brw gets one that names the shipped start page.
    void startCommandRunsInTheStartAddressFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("programFolder"); // inside the layout
        QTest::addColumn<bool>("ownDataHome");
        QTest::addColumn<QByteArray>("before"); // StartSite.brw there before; empty: none
        QTest::newRow("build tree, first run") << false << "build/bin" << false << QByteArray();
        QTest::newRow("build tree with blanks, a comma and an umlaut in its path")
            << false << "mein Ordner, grün/build/bin" << false << QByteArray();
        QTest::newRow("installed, first start") << true << "usr/lib/zarvobrowser" << false << QByteArray();
        QTest::newRow("installed, XDG_DATA_HOME set") << true << "usr/lib/zarvobrowser" << true << QByteArray();
        QTest::newRow("installed, the user's own address stays")
            << true << "usr/lib/zarvobrowser" << false << QByteArray("http://eigene.example/\r\n");
    }

    void startCommandRunsInTheStartAddressFolder()
    {
        QFETCH(bool, installed);
        QFETCH(QString, programFolder);
        QFETCH(bool, ownDataHome);
        QFETCH(QByteArray, before);
        QTemporaryDir root;
        const QString programDir = root.filePath(programFolder);
        const QString built = QFileInfo(QStringLiteral(ZARVO_PROGRAM)).absolutePath();
        QVERIFY(QDir().mkpath(programDir));
        QVERIFY(QFile::copy(QStringLiteral(ZARVO_PROGRAM), programDir + QStringLiteral("/zarvobrowser")));
        QVERIFY(QFile::copy(built + QStringLiteral("/startseite.html"), programDir + QStringLiteral("/startseite.html")));

        const QString userHome = root.filePath(QStringLiteral("home"));
        const QString dataHome = root.filePath(QStringLiteral("daten"));
        QProcessEnvironment env = environment(true);
        env.insert(QStringLiteral("HOME"), userHome);
        if (ownDataHome)
            env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        else
            env.remove(QStringLiteral("XDG_DATA_HOME"));
        QString command;
        QStringList arguments;
        QString folder;
        if (installed) {
            // As cmake --install lays it out: the command the launcher names and a link to the
            // program in bin, the program and its files in their folder under lib.
            const QString bin = root.filePath(QStringLiteral("usr/bin"));
            QVERIFY(QDir().mkpath(bin));
            QVERIFY(QFile::link(QStringLiteral("../lib/zarvobrowser/zarvobrowser"), bin + QStringLiteral("/zarvobrowser")));
            command = bin + QLatin1Char('/') + launcherCommand();
            folder = (ownDataHome ? dataHome : userHome + QStringLiteral("/.local/share")) + QStringLiteral("/zarvobrowser");
        } else {
            // As scripts/run.sh starts it: in the program's own folder.
            command = programDir + QStringLiteral("/zarvobrowser-start");
            arguments = {programDir};
            folder = programDir;
        }
        QVERIFY(QFile::copy(QStringLiteral(ZARVO_LAUNCHER), command));
        if (!before.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            QFile file(folder + QStringLiteral("/StartSite.brw"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(root.path()); // anywhere else
        program.start(command, arguments);
        QVERIFY(program.waitForStarted(30000));
        const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(proc + QStringLiteral("exe")).symLinkTarget()
                                                  == QFileInfo(programDir + QStringLiteral("/zarvobrowser")).canonicalFilePath(); },
                                 30000),
                 "the program did not start");
        const QString workingDir = QFileInfo(proc + QStringLiteral("cwd")).symLinkTarget();
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(workingDir, QFileInfo(folder).canonicalFilePath());

        const QByteArray saved = [&] {
            QFile file(folder + QStringLiteral("/StartSite.brw"));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        if (!before.isEmpty()) {
            QCOMPARE(saved, before);
            return;
        }
        // One line, read by the program as a whole address that names the shipped start page.
        QVERIFY(saved.endsWith("\r\n") && saved.count('\n') == 1);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder);
        const QString address = zarvo::startaddress::ReadStartAddress();
        QDir::setCurrent(previous);
        QCOMPARE(QString::fromLatin1(saved.chopped(2)), address);
        QCOMPARE(QUrl(address).toLocalFile(), programDir + QStringLiteral("/startseite.html"));
    }

    void rootWithTheSandboxOnExplainsInGerman()
    {
        if (::geteuid() != 0)
            QSKIP("only as root does the engine's sandbox refuse to run");
        QProcess program;
        program.setProcessEnvironment(environment(false));
        program.start(QStringLiteral(ZARVO_PROGRAM), {});
        // The box waits for the user; the message also goes to the terminal at once.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("kann nicht als Administrator (root) gestartet werden"), 20000);
        program.kill();
        program.waitForFinished(10000);
    }
};

ZARVO_TEST_MAIN(tst_program)
#include "tst_program.moc"
