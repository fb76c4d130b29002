#include "launcher.h"

#include "failure.h"
#include "services.h"

#include <QFileInfo>
#include <QProcess>

namespace zarvo {
bool ProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    return process.startDetached();
}

Launcher &launcher()
{
    core::Services &services = core::Services::current();
    return services.launcher ? *services.launcher : services.processLauncher;
}

void setLauncher(Launcher *replacement)
{
    core::Services::current().launcher = replacement;
}

namespace launch {

void startCommand(const QString &commandText)
{
    // Tools record their own place as a bare path, blanks and all.
    const QFileInfo whole(commandText);
    if (whole.isFile() && whole.isExecutable()) {
        startProgram(whole.absoluteFilePath());
        return;
    }
    QStringList words = QProcess::splitCommand(commandText);
    if (words.isEmpty())
        fail(ErrInvalidCall);
    const QString program = words.takeFirst();
    if (!launcher().startDetached(program, words))
        fail(ErrFileNotFound);
}

void startProgram(const QString &path)
{
    if (path.isEmpty())
        fail(ErrInvalidCall);
    if (!launcher().startDetached(path, {}))
        fail(ErrFileNotFound);
}

} // namespace launch
} // namespace zarvo
