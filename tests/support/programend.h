#pragma once
// Ends the program in one of the ways it can end: "Beenden" (the file menu), "close box" (the
// start-up main window's) or "SIGTERM" (a stop request from the desktop). False for a way it
// does not know.

#include "browser/frmMain.h"

#include <QAction>
#include <QString>
#include <csignal>

namespace zarvo::test {

inline bool endProgram(frmMain *main, const QString &how)
{
    if (how == QLatin1String("Beenden"))
        main->mnuFileExit->trigger();
    else if (how == QLatin1String("close box"))
        main->close();
    else if (how == QLatin1String("SIGTERM"))
        ::raise(SIGTERM);
    else
        return false;
    return true;
}

} // namespace zarvo::test
