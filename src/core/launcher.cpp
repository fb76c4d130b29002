#include "launcher.h"

#include "failure.h"

#include <QFileInfo>
#include <QProcess>

namespace zarvo {
namespace {

class ProcessLauncher final : public Launcher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        return process.startDetached();
    }
};

Launcher *&installed()
{
    static Launcher *current = nullptr;
    return current;
}

} // namespace

Launcher &launcher()
{
    static ProcessLauncher real;
    return installed() ? *installed() : real;
}

void setLauncher(Launcher *replacement)
{
    installed() = replacement;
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
