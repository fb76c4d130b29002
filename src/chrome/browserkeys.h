#pragma once
// The keys a desktop browser user has in their fingers, for either browser window kind. Each
// key runs a handler of the window, through the failure dispatcher as a button click does.

#include <QKeySequence>
#include <QList>
#include <functional>

class QShortcut;
class QWidget;

namespace zarvo::browserkeys {

struct Handlers
{
    std::function<void()> reload;       // F5, Ctrl+R
    std::function<void()> back;         // Alt+Left
    std::function<void()> forward;      // Alt+Right
    std::function<void()> home;         // Alt+Home
    std::function<void()> focusAddress; // Ctrl+L, F6
    std::function<void()> stop;         // Esc
    std::function<void()> zoomIn;       // Ctrl+Plus (also Ctrl+=)
    std::function<void()> zoomOut;      // Ctrl+Minus
    std::function<void()> zoomReset;    // Ctrl+0
    std::function<void()> find;         // Ctrl+F
    std::function<void()> findNext;     // F3
    std::function<void()> findPrevious; // Shift+F3
};

// Installs the keys on the window; handlers left empty get no key. Returns the shortcuts made.
QList<QShortcut *> install(QWidget *window, const Handlers &handlers);

} // namespace zarvo::browserkeys
