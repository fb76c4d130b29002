#pragma once
// The main function of every test binary: the application set up as the program sets it up.

#include "app/application.h"
#include "app/program.h"
#include "support/eventwait.h"
#include "support/opener.h"
#include "support/testfolders.h"
#include "support/runtime.h"

#include <QApplication>
#include <QTest>

namespace zarvo::test {
// The program object of the running test binary, for tests that make engines of their own.
inline Program *&currentProgram()
{
    static Program *program = nullptr;
    return program;
}
inline QtEngineContext &engineContext()
{
    return currentProgram()->engineContext();
}
// The program's window runtime.
inline forms::Runtime &runtime()
{
    return currentProgram()->runtime();
}
// What the test's main windows open: the program's windows.
inline WindowOpener &opener()
{
    return currentProgram()->windowOpener();
}
// What starts the programs the test's windows start: the program's starter.
inline Launcher &launcher()
{
    return currentProgram()->launcher();
}
} // namespace zarvo::test

#define ZARVO_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        zarvo::application::registerUrlSchemes();                                                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        zarvo::Program program(app);                                                               \
        zarvo::test::currentProgram() = &program;                                                  \
        zarvo::test::currentDisk() = &program.disk();                                              \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
