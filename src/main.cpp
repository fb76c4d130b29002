#include "app/application.h"
#include "app/program.h"
#include "app/module1.h"
#include "qtengine/compositing.h"
#include "forms/forms.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <malloc.h>

int main(int argc, char *argv[])
{
    // Blocks of 128 KiB and more get pages of their own, which go back to the system as soon as
    // they are freed. The allocator would otherwise raise that limit to the size of the largest
    // block freed so far: after the first window-sized drawing buffer (the splash screen, the
    // first show of the main window) every later buffer of that size would come from the heap
    // and leave a hole there that the process keeps.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    zarvo::application::registerUrlSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    zarvo::Program program(app);
    zarvo::compositing::choose();

    if (zarvo::application::sandboxUnavailableAsRoot()) {
        const QString text = QString::fromUtf8(zarvo::application::sandboxMessage());
        std::fprintf(stderr, "%s\n", zarvo::application::sandboxMessage());
        QMessageBox::critical(nullptr, QStringLiteral("ZARVOBrowser mini"), text);
        return 1;
    }

    program.runtime().setOnEmpty([] { QCoreApplication::quit(); });
    zarvo::application::closeWindowsOnTermination(program.runtime());
    zarvo::Module1::Main(program.runtime(), program.disk(), program.windowOpener(), &program.history());
    const int result = zarvo::WindowList::Count(program.runtime()) == 0 ? 0 : app.exec();
    program.tearDown();
    return result;
}
