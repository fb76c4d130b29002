#include "windows.h"

#include "chrome/frmDownloads.h"
#include "core/failure.h"

namespace zarvo::windows {
namespace {

// The links of the program that runs; one at a time.
Links *g_links = nullptr;

Links &links()
{
    if (!g_links)
        fail(ErrObjectNotSet);
    return *g_links;
}

} // namespace

Links::Links()
{
    if (g_links)
        qFatal("zarvo: a second set of window links while one is in use");
    g_links = this;
}

Links::~Links()
{
    delete downloads.data();
    g_links = nullptr;
}

Links *Links::current()
{
    return g_links;
}

StartupWindow *startupWindow()
{
    return g_links ? dynamic_cast<StartupWindow *>(g_links->startup.data()) : nullptr;
}

QWidget *startupWidget()
{
    return g_links ? g_links->startup.data() : nullptr;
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
