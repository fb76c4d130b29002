#pragma once
// The program side of a test binary that starts itself again as the program (selfrun.h): the
// program made as main makes it, a recording Ui that answers every box at once, and a first
// main window on which the case starts once the event loop turns. The binary's test::runtime()
// is that program's.

#include "app/application.h"
#include "app/module1.h"
#include "app/program.h"
#include "browser/frmMain.h"
#include "forms/forms.h"
#include "support/recordingui.h"
#include "support/runtime.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace zarvo::test {

inline Program *&programSide()
{
    static Program *program = nullptr;
    return program;
}

inline forms::Runtime &runtime()
{
    return programSide()->runtime();
}

// Runs the program until its last window has closed: start gets the first main window and the
// recording Ui, ended the Ui once the program has been torn down. Returns the program's exit code.
inline int runProgramSide(int argc, char *argv[], const std::function<void(frmMain *, RecordingUi &)> &start,
                          const std::function<void(const RecordingUi &)> &ended = {})
{
    application::registerUrlSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Program program(app);
    programSide() = &program;
    RecordingUi ui;
    runtime().setOnEmpty([] { QCoreApplication::quit(); });
    application::closeWindowsOnTermination(runtime());

    auto *main = new frmMain(runtime(), program.disk(), program.windowOpener());
    Module1::setMainWindow(main);
    main->Load();
    main->Show();
    QTimer::singleShot(0, main, [main, &ui, &start] { start(main, ui); });
    const int result = WindowList::Count(runtime()) == 0 ? 0 : app.exec();
    program.tearDown();
    if (ended)
        ended(ui);
    programSide() = nullptr;
    return result;
}

} // namespace zarvo::test
