// The built program as a user starts it: first page, a stop request, cookies across a restart,
// the refusal to run as root with the engine's sandbox on.

#include "support/httpserver.h"
#include "support/testmain.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace zarvo::test;

class tst_program : public QObject
{
    Q_OBJECT

private:
    HttpServer server;
    QTemporaryDir home;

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
