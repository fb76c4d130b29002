#pragma once
// Runs the test binary again as a program of its own, so that a case ends the way the program
// ends (windows closed, the engine profile stored): in a working folder whose StartSite.brw
// names the start address, with its own home, and with the variables the case reads.

#include "support/eventwait.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

namespace zarvo::test {

struct SelfRun
{
    bool ended = false; // false: killed after the time ran out
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out, err;

    bool ok() const { return ended && status == QProcess::NormalExit && exitCode == 0; }
};

inline SelfRun runSelf(const QString &home, const QString &startAddress, const QHash<QString, QString> &variables,
                       int timeoutMs)
{
    QTemporaryDir cwd;
    QFile start(cwd.filePath(QStringLiteral("StartSite.brw")));
    start.open(QIODevice::WriteOnly);
    start.write(startAddress.toLatin1() + "\r\n");
    start.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        env.insert(it.key(), it.value());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(cwd.path());
    program.start(QCoreApplication::applicationFilePath(), {});
    // A server of the test answers from this process's event loop, so the wait handles events.
    SelfRun result;
    result.ended = waitFor([&] { return program.state() == QProcess::NotRunning; }, timeoutMs);
    if (!result.ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    result.out = program.readAllStandardOutput();
    result.err = program.readAllStandardError();
    result.exitCode = result.ended ? program.exitCode() : -1;
    result.status = program.exitStatus();
    return result;
}

} // namespace zarvo::test
