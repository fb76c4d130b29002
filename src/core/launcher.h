#pragma once
// Starting other programs: each runs as a program of its own and is not waited for. No shell
// is ever involved, so a command text cannot run anything but the program it names. The window
// that starts programs is given its starter: the program's own, a test's recorder.

#include <QString>
#include <QStringList>

namespace zarvo {

class Launcher
{
public:
    virtual ~Launcher() = default;
    // Starts program with arguments, detached; false when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// Starts programs as processes of their own.
class ProcessLauncher final : public Launcher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};

namespace launch {

// Starts the program a command text names. A text that as a whole names an executable file
// starts that file with no arguments: a path with blanks needs no quotes. Any other text is
// split into words at blanks, double quotes keep blanks inside a word ("""" stands for a
// quote); the first word is the program, the others are its arguments, passed on as they
// stand: ';', '$(...)' and backticks mean nothing here. A text without a word fails with
// error 5, a program that cannot be started with error 53.
void startCommand(Launcher &launcher, const QString &commandText);

// Starts the program file at path, with no arguments; fails with error 53 when it cannot be
// started.
void startProgram(Launcher &launcher, const QString &path);

} // namespace launch
} // namespace zarvo
