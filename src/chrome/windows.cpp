#include "windows.h"

#include "chrome/downloadswindow.h"
#include "core/failure.h"

namespace zarvo::windows {
namespace {

Links &links()
{
    Links *links = Links::find();
    if (!links)
        fail(ErrObjectNotSet);
    return *links;
}

} // namespace

Links::~Links()
{
    delete downloads.data();
}

StartupWindow *startupWindow()
{
    return Links::find() ? dynamic_cast<StartupWindow *>(Links::find()->startup.data()) : nullptr;
}

QWidget *startupWidget()
{
    return Links::find() ? Links::find()->startup.data() : nullptr;
}

void setStartupWindow(QWidget *window)
{
    links().startup = window;
}

} // namespace zarvo::windows
