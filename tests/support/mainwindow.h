#pragma once
// Creates and loads the start-up main window, as the start-up module does, without the splash
// screen and its wait.

#include "app/module1.h"
#include "browser/frmMain.h"
#include "support/testmain.h"

namespace zarvo::test {

inline frmMain *loadStartupWindow()
{
    auto *w = new frmMain(opener());
    Module1::setMainWindow(w);
    w->Load();
    return w;
}

} // namespace zarvo::test
