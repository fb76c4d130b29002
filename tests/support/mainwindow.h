#pragma once
// Creates and loads the start-up main window, as the start-up module does, without the splash
// screen and its wait.

#include "browser/frmMain.h"
#include "chrome/windows.h"
#include "support/opener.h"
#include "support/testfolders.h"
#include "support/runtime.h"

namespace zarvo::test {

inline frmMain *loadStartupWindow()
{
    auto *w = new frmMain(test::runtime(), disk(), opener());
    windows::setStartupWindow(w);
    w->Load();
    return w;
}

} // namespace zarvo::test
