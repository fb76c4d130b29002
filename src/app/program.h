#pragma once
// The owner of what lives as long as the program: the file layer, the window runtime, what the
// engines and the help viewer share (the profiles among it), the links between the windows,
// the windows opened by class. main makes one, after the QApplication and before the first
// window; a test binary makes its own the same way.
// Teardown runs in reverse member order.

#include "chrome/browsinghistory.h"
#include "chrome/windows.h"
#include "core/filelayer.h"
#include "forms/forms.h"
#include "help/helpcontext.h"
#include "history/historystore.h"
#include "programwindows.h"
#include "qtengine/enginecontext.h"

class QApplication;

namespace zarvo {

class Program
{
public:
    explicit Program(QApplication &app);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // After the event loop: disposes of closed windows and the downloads window, and stores
    // the engine's profile. The destructor does it when it has not been done.
    void tearDown();

    // The disk and the program's folder, for everything that reads or writes the program's
    // files (a test moves the folder and sets the disk's faults on it).
    core::FileLayer &disk() { return m_disk; }
    // The windows' list, shared instances, Ui facilities and engines.
    forms::Runtime &runtime() { return m_forms; }
    // What the program's Qt WebEngine engines share (tests make engines of their own on it).
    QtEngineContext &engineContext() { return m_engine; }
    // What the main windows open from their buttons and menus.
    WindowOpener &windowOpener() { return m_windows; }
    Launcher &launcher() { return m_windows.launcher(); }
    // The pages the browser windows keep, in the profile's folder.
    BrowsingHistory &history() { return m_browsing; }

private:
    core::FileLayer m_disk; // the folder of the program file
    forms::Runtime m_forms;
    QtEngineContext m_engine;
    HelpContext m_help; // the help window goes before the engine's profile
    HistoryStore m_history; // its file lives in the profile's folder
    BrowsingHistory m_browsing;
    windows::Links m_links; // the downloads window goes before the profile: it watches its downloads
    ProgramWindows m_windows{m_forms, m_disk, &m_browsing};
    bool m_tornDown = false;
};

} // namespace zarvo
