#pragma once
// A Launcher that records the programs the windows start instead of starting them.

#include "core/launcher.h"

#include <QList>
#include <QStringList>

namespace zarvo::test {

struct StartedProgram
{
    QString program;
    QStringList arguments;
};

class RecordingLauncher : public Launcher
{
public:
    QList<StartedProgram> started;
    bool answer = true; // what a start returns: false as for a program that cannot be started

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started.append({program, arguments});
        return answer;
    }
};

} // namespace zarvo::test
