#pragma once
// The owner of what lives as long as the program: the window runtime, the links between the
// windows, the windows opened by class, the engine's profile. main makes one, after the
// QApplication and before the first window; a test binary makes its own the same way.
// Teardown runs in reverse member order.

#include "chrome/windows.h"
#include "forms/forms.h"
#include "programwindows.h"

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

private:
    forms::Runtime m_forms;
    windows::Links m_links;
    ProgramWindows m_windows;
    bool m_tornDown = false;
};

} // namespace zarvo
