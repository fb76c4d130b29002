/*
 * Binds the usual browser keys to a window's handlers. Each handler that is set gets one
 * window-wide shortcut per key, owned by the window and run through dispatch; an empty handler is
 * passed over, so its keys stay free for other uses.
 */
#include "browserkeys.h"

#include "core/failure.h"

#include <QShortcut>
#include <QWidget>

namespace zarvo::browserkeys {

QList<QShortcut *> install(QWidget *window, const Handlers &handlers)
{
    QList<QShortcut *> made;
    auto bind = [&](const std::function<void()> &handler, std::initializer_list<QKeySequence> keys) {
        if (!handler)
            return;
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, window);
            shortcut->setContext(Qt::WindowShortcut);
            // The lambda keeps its own copy of the handler, so the caller's Handlers may be gone
            // when the key is pressed.
            QObject::connect(shortcut, &QShortcut::activated, window, [handler] { dispatch(handler); });
            made.append(shortcut);
        }
    };
    bind(handlers.reload, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    bind(handlers.back, {QKeySequence(Qt::ALT | Qt::Key_Left)});
    bind(handlers.forward, {QKeySequence(Qt::ALT | Qt::Key_Right)});
    bind(handlers.home, {QKeySequence(Qt::ALT | Qt::Key_Home)});
    bind(handlers.focusAddress, {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)});
    bind(handlers.stop, {QKeySequence(Qt::Key_Escape)});
    // Plus can arrive in several forms: on a US keyboard it shares its key with the equals sign
    // and needs Shift.
    bind(handlers.zoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
    bind(handlers.zoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    bind(handlers.zoomReset, {QKeySequence(Qt::CTRL | Qt::Key_0)});
    bind(handlers.find, {QKeySequence(Qt::CTRL | Qt::Key_F)});
    bind(handlers.findNext, {QKeySequence(Qt::Key_F3)});
    bind(handlers.findPrevious, {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    return made;
}

} // namespace zarvo::browserkeys
