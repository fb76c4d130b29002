#include "windows.h"

#include "core/failure.h"

#include <QPointer>
#include <QWidget>

namespace zarvo::windows {
namespace {

// The program's links between its windows, set by the program at start.
struct Links
{
    QPointer<QWidget> startup;
    WindowOpener *opener = nullptr;
};

Links &links()
{
    static Links links;
    return links;
}

} // namespace

StartupWindow *startupWindow()
{
    return dynamic_cast<StartupWindow *>(links().startup.data());
}

QWidget *startupWidget()
{
    return links().startup.data();
}

void setStartupWindow(QWidget *window)
{
    links().startup = window;
}

WindowOpener &opener()
{
    if (!links().opener)
        fail(ErrObjectNotSet);
    return *links().opener;
}

void setOpener(WindowOpener *opener)
{
    links().opener = opener;
}

} // namespace zarvo::windows
