#pragma once
// Set-up shared by the program and its tests: German texts in Qt's own dialogs, font
// substitutes, the program's end with its last window.

class QApplication;

namespace zarvo {
class QtEngineContext;
}

namespace zarvo::application {

// The program's own URL schemes (inline pages, help files); before the application object.
void registerUrlSchemes();

void setUp(QApplication &app);

// What the program's Qt WebEngine engines share, from setUp to tearDown.
QtEngineContext &engineContext();

// The engine's sandbox cannot run as root. True when we run as root and the user has not
// turned the sandbox off; the program then explains in German why it cannot start.
bool sandboxUnavailableAsRoot();

// When the session ends or the program is asked to stop (SIGTERM, SIGHUP, SIGINT), the
// windows close as if the user closed the oldest one, so its unload handling runs.
void closeWindowsOnTermination();

// After the event loop: disposes of closed windows, closes the help window and stores the
// engine profile.
void tearDown();
const char *sandboxMessage();

} // namespace zarvo::application
