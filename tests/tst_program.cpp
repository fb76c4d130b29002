// The built program as a user starts it: first page, a stop request (also while a box waits for
// an answer), cookies across a restart, the refusal to run as root with the engine's sandbox on,
// an ordinary user's run with the sandbox on, as every user has it, and the start command of the
// run script and of the desktop launcher.

#include "files/startaddressfile.h"
#include "support/httpserver.h"
#include "support/testmain.h"
#include "support/xserver.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo::test;

namespace {

// The user the sandbox test runs the program as, when it runs as root.
const char *const kTestUser = "zarvo-test";

QByteArray procFile(qint64 pid, const char *name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A field of /proc/<pid>/status ("Seccomp", "Uid"), without its name.
QByteArray statusField(qint64 pid, const QByteArray &field)
{
    for (const QByteArray &line : procFile(pid, "status").split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

// Every process below root, each with its parent.
QHash<qint64, qint64> descendantsOf(qint64 root)
{
    QHash<qint64, qint64> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            parentOf.insert(pid, statusField(pid, "PPid").toLongLong());
    }
    QHash<qint64, qint64> below;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        for (qint64 up = it.value(); up > 0; up = parentOf.value(up, 0))
            if (up == root) {
                below.insert(it.key(), it.value());
                break;
            }
    }
    return below;
}

} // namespace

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
        const bool seen = zarvo::test::waitFor(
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
        server.page(QStringLiteral("/sandkasten"), "<html><head><title>Sandkasten</title></head>"
                                                   "<body onload=\"fetch('/gelaufen')\">Sandkasten</body></html>");
        server.page(QStringLiteral("/gelaufen"), "ok");
        // Goes on to a page that answers 404 once the start-up wait is over.
        server.page(QStringLiteral("/spaeter"), "<html><head><title>Gleich</title></head><body><script>"
                                                "setTimeout(function () { location.href = '/fehlt'; }, 3000);"
                                                "</script></body></html>");
    }

    void stopRequestClosesAndCookiesSurviveARestart()
    {
        for (const QString &expected : {QString(), QStringLiteral("z=keks")}) {
            QProcess program;
            QCOMPARE(runOnce(program), expected);
            // Ended right after the page set its cookie: the end stores it.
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
        QVERIFY2(zarvo::test::waitFor([&] { return QFileInfo(proc + QStringLiteral("exe")).symLinkTarget()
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
        const QString address = zarvo::startaddress::StartAddressFile(zarvo::test::disk()).ReadStartAddress();
        QDir::setCurrent(previous);
        QCOMPARE(QString::fromLatin1(saved.chopped(2)), address);
        QCOMPARE(QUrl(address).toLocalFile(), programDir + QStringLiteral("/startseite.html"));
    }

    // A page that answers 404 makes the program show its error box; a stop request then ends
    // the program at once, the box unanswered, with the geometry stored. The box is seen on a
    // virtual X display of the test's own.
    void stopRequestWhileTheErrorBoxWaits_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("the first page: the box during the start-up wait") << QStringLiteral("/fehlt");
        QTest::newRow("a later page: the box after the start-up wait") << QStringLiteral("/spaeter");
    }
    void stopRequestWhileTheErrorBoxWaits()
    {
        QFETCH(QString, first);
        for (const char *tool : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is needed to see the box (scripts/setup.sh installs it)").arg(QLatin1String(tool))));
        XServer display;
        QVERIFY2(display.start(), qPrintable(display.whyNot()));
        const QString number = display.number();

        QTemporaryDir folder;
        const QString config = folder.filePath(QStringLiteral("config"));
        QFile start(folder.filePath(QStringLiteral("StartSite.brw")));
        QVERIFY(start.open(QIODevice::WriteOnly));
        start.write(server.url(first).toLatin1() + "\r\n");
        start.close();
        QProcessEnvironment env = environment(true);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        // On a real X display a sanitizer build reports 112 bytes that the X libraries keep to
        // the end, with a stack it cannot follow into them (they have no frame pointers), so
        // they cannot be told apart by library; the leak check is off for this run only.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(ZARVO_PROGRAM), {});
        QVERIFY(program.waitForStarted(20000));
        auto stop = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(10000);
            }
        });

        // Asked again until the box is there: a search gives up with an X error when a window
        // it looks at goes away meanwhile (the splash screen closing, say). The test's server
        // must go on answering meanwhile, so the waits run the event loop.
        QString lastError;
        const bool seen = zarvo::test::waitFor(
            [&] {
                QProcess box;
                box.setProcessEnvironment(env);
                box.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Fehler$")});
                if (!zarvo::test::waitFor([&] { return box.state() == QProcess::NotRunning; }, 20000)) {
                    box.kill();
                    box.waitForFinished(10000);
                    return false;
                }
                lastError = QString::fromLocal8Bit(box.readAllStandardError());
                return box.exitCode() == 0;
            },
            180000);
        QVERIFY2(seen, qPrintable(QStringLiteral("the error box did not show: ") + lastError + QStringLiteral("; the program said: ")
                                  + QString::fromLocal8Bit(program.readAllStandardError().right(4000))));
        ::kill(pid_t(program.processId()), SIGTERM);
        // Before, it waited for someone to answer the box; the limit is far above what it needs.
        QVERIFY2(zarvo::test::waitFor([&] { return program.state() == QProcess::NotRunning; }, 10000),
                 "the program still ran 10 s after the stop request");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().right(6000).constData());
        QSettings saved(config + QStringLiteral("/ZARVOBrowser mini/ZARVOBrowser mini.conf"), QSettings::IniFormat);
        QVERIFY(saved.contains(QStringLiteral("Settings/MainWidth")));
    }

    // As every user runs it: an ordinary user, the engine's sandbox on. The first page loads,
    // its script runs, and the processes that run pages are sandboxed (seccomp filter mode).
    // As root, the program runs as a user made for the test; otherwise as the user running it.
    void ordinaryUserWithTheSandboxOn()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QStringList launcher;
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        if (uid == 0) {
            if (!::getpwnam(kTestUser)) {
                QProcess add;
                add.setProcessChannelMode(QProcess::MergedChannels);
                add.start(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
                                                      QStringLiteral("/nonexistent"), QStringLiteral("--shell"),
                                                      QStringLiteral("/usr/sbin/nologin"), QString::fromLatin1(kTestUser)});
                add.waitForFinished(30000);
                if (!::getpwnam(kTestUser)) // another run may have made it meanwhile
                    QSKIP(qPrintable(QStringLiteral("running as root, and no user %1 could be made: %2 %3")
                                         .arg(QLatin1String(kTestUser), add.errorString(), QString::fromLocal8Bit(add.readAll()))));
            }
            if (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
                QSKIP("running as root, and runuser (util-linux) is not there to start the program as another user");
            const passwd *user = ::getpwnam(kTestUser);
            uid = user->pw_uid;
            gid = user->pw_gid;
            launcher = {QStringLiteral("runuser"), QStringLiteral("-u"), QString::fromLatin1(kTestUser), QStringLiteral("--")};
        }

        // Everything the user needs is theirs: the program (a copy, whatever folder the build
        // lies in), home, settings, cache, runtime and working folders.
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        const QString programDir = root.filePath(QStringLiteral("programm"));
        const QString home = root.filePath(QStringLiteral("home"));
        const QString cwd = root.filePath(QStringLiteral("arbeit"));
        const QString runtime = root.filePath(QStringLiteral("run"));
        for (const QString &dir : {programDir, home, cwd, runtime})
            QVERIFY(QDir().mkpath(dir));
        const QString copy = programDir + QStringLiteral("/zarvobrowser");
        QVERIFY(QFile::copy(QStringLiteral(ZARVO_PROGRAM), copy));
        QFile start(cwd + QStringLiteral("/StartSite.brw"));
        QVERIFY(start.open(QIODevice::WriteOnly));
        start.write(server.url(QStringLiteral("/sandkasten")).toLatin1() + "\r\n");
        start.close();
        for (const QString &path : {programDir, copy, home, cwd, runtime, cwd + QStringLiteral("/StartSite.brw")})
            QVERIFY2(::chown(QFile::encodeName(path).constData(), uid, gid) == 0, qPrintable(path));
        QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);

        // The engine's sandbox needs user namespaces; where the system has them off, no user
        // can run it, which is the machine's setting, not the program's fault.
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(launcher.isEmpty() ? QStringLiteral("unshare") : launcher.first(),
                    launcher.mid(1) + QStringList{QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("true")});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no user namespaces for an ordinary user here, so the engine's sandbox cannot run: ")
                             + QString::fromLocal8Bit(probe.readAll()).trimmed()));

        // A clean environment, as a login gives it: the sandbox is not turned off.
        const QStringList environment = {
            QStringLiteral("HOME=") + home,
            QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config"),
            QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
            QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
            QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
            QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"),
            QStringLiteral("LANG=C.UTF-8"),
            QStringLiteral("QT_QPA_PLATFORM=offscreen"),
        };
        QProcess program;
        program.setWorkingDirectory(cwd);
        program.setProcessChannelMode(QProcess::MergedChannels);
        // A sanitizer build of the program keeps the test's sanitizer settings. Its leak check
        // cannot stop the threads of a process that is not root's and not dumpable, so it is
        // off there; every other check stays on.
        QStringList sanitizers;
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            QString value = qEnvironmentVariable(name);
            if (value.isEmpty())
                continue;
            if (QLatin1String(name) == QLatin1String("ASAN_OPTIONS"))
                value += QStringLiteral(":detect_leaks=0");
            sanitizers << QLatin1String(name) + QLatin1Char('=') + value;
        }
        const QStringList command =
            launcher + QStringList{QStringLiteral("env"), QStringLiteral("-i")} + environment + sanitizers + QStringList{copy};
        const int before = server.requests.size();
        program.start(command.first(), command.mid(1));
        QVERIFY(program.waitForStarted(20000));
        // Should a check fail, nothing the test started stays behind: the launcher's children
        // would outlive it.
        auto stop = qScopeGuard([&] {
            if (program.state() == QProcess::NotRunning)
                return;
            for (const qint64 pid : descendantsOf(program.processId()).keys())
                ::kill(pid_t(pid), SIGKILL);
            program.kill();
            program.waitForFinished(10000);
        });

        // The page's script ran: it asked for an address of its own.
        const bool ran = zarvo::test::waitFor([&] { return server.requests.mid(before).contains(QStringLiteral("/gelaufen")); }, 60000);
        QVERIFY2(ran, program.readAll().right(3000).constData());

        // The program and the processes of its engine, below the launcher.
        const QHash<qint64, qint64> below = descendantsOf(program.processId());
        qint64 browser = launcher.isEmpty() ? program.processId() : 0;
        for (auto it = below.cbegin(); it != below.cend(); ++it)
            if (procFile(it.key(), "cmdline").startsWith(QFile::encodeName(copy)))
                browser = it.key();
        QVERIFY2(browser > 0, "the program's process is not there");
        QCOMPARE(statusField(browser, "Uid").split('\t').value(1).toUInt(), uid);
        // The pages run in processes the sandboxed zygote forks: the leaves of its tree.
        qint64 zygote = 0;
        for (auto it = below.cbegin(); it != below.cend(); ++it) {
            const QByteArray cmdline = procFile(it.key(), "cmdline");
            if (it.value() == browser && cmdline.contains("--type=zygote") && !cmdline.contains("--no-zygote-sandbox"))
                zygote = it.key();
        }
        QVERIFY2(zygote > 0, "no sandboxed zygote: the engine runs without its sandbox");
        const QHash<qint64, qint64> pages = descendantsOf(zygote);
        QStringList seen;
        for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
            if (pages.values().contains(it.key()))
                continue; // it has children of its own: a zygote, not a page's process
            seen << QStringLiteral("%1: Seccomp %2").arg(it.key()).arg(QString::fromLatin1(statusField(it.key(), "Seccomp")));
        }
        QVERIFY2(!seen.isEmpty(), "no process runs the page");
        for (const QString &line : std::as_const(seen))
            QVERIFY2(line.endsWith(QLatin1String("Seccomp 2")), qPrintable(seen.join(QStringLiteral(", "))));

        ::kill(pid_t(browser), SIGTERM);
        QVERIFY(zarvo::test::waitFor([&] { return program.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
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
