#include "launcher.h"

#include "failure.h"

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

namespace launch {

void startCommand(Launcher &launcher, const QString &commandText)
{
    // Tools record their own place as a bare path, blanks and all.
    const QFileInfo whole(commandText);
    if (whole.isFile() && whole.isExecutable()) {
        startProgram(launcher, whole.absoluteFilePath());
        return;
    }
    QStringList words = QProcess::splitCommand(commandText);
    if (words.isEmpty())
        fail(ErrInvalidCall);
    const QString program = words.takeFirst();
    if (!launcher.startDetached(program, words))
        fail(ErrFileNotFound);
}

void startProgram(Launcher &launcher, const QString &path)
{
    if (path.isEmpty())
        fail(ErrInvalidCall);
    if (!launcher.startDetached(path, {}))
        fail(ErrFileNotFound);
}

} // namespace launch
} // namespace zarvo
