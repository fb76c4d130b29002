#pragma once
// The start-up module: Main, the splash wait and the reference to the start-up main window.

namespace zarvo {
namespace core {
class FileLayer;
}

class frmMain;
namespace forms {
class Runtime;
}
class WindowOpener;
struct BrowsingHistory;

namespace Module1 {

// The program's entry: splash screen, start-up main window, two seconds, main window, each on
// runtime. The main windows find their files through disk, open the others through opener and
// keep their pages in history.
void Main(forms::Runtime &runtime, const core::FileLayer &disk, WindowOpener &opener, BrowsingHistory *history = nullptr);

// The start-up main window; set once by Main, never cleared (it may refer to a closed window:
// then it is null).
frmMain *mainWindow();

// Tests: replaces the start-up main window reference.
void setMainWindow(frmMain *window);

constexpr double kSplashSeconds = 2.0;

} // namespace Module1
} // namespace zarvo
