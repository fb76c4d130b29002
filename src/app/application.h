#pragma once
// Set-up shared by the program and its tests: German texts in Qt's own dialogs, font
// substitutes, the program's end with its last window.

#include <QByteArray>

class QApplication;

namespace zarvo {
struct BrowsingHistory;
namespace forms {
class Runtime;
}
} // namespace zarvo

namespace zarvo::application {

// The program's own URL schemes (inline pages, help files); before the application object.
void registerUrlSchemes();

// The engine's switches for the given QTWEBENGINE_CHROMIUM_FLAGS: the given ones, with a renderer
// process per site under strict site isolation and without a spare renderer process started in
// advance. setUp() puts them into the environment, before the engine starts.
QByteArray engineSwitches(const QByteArray &given);

// The program's owner (Program) calls this as it is made, with its window runtime.
// The secondary windows that pages open keep their pages in history.
void setUp(QApplication &app, forms::Runtime &runtime, BrowsingHistory *history = nullptr);

// The engine's sandbox cannot run as root. True when we run as root and the user has not
// turned the sandbox off; the program then explains in German why it cannot start.
bool sandboxUnavailableAsRoot();

// When the session ends or the program is asked to stop (SIGTERM, SIGHUP, SIGINT), the
// windows of runtime close as if the user closed the oldest one, so its unload handling runs.
void closeWindowsOnTermination(forms::Runtime &runtime);

const char *sandboxMessage();

} // namespace zarvo::application
