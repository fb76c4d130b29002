#pragma once
// With the variable set to a file name, a picture of the screen's part at rect once the window
// is shown (on a real display, for docs/); without it, nothing.

#include "support/eventwait.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>

namespace zarvo::test {

inline void screenshot(const char *variable, QWidget *window, const std::function<QRect()> &rect)
{
    const QString file = qEnvironmentVariable(variable);
    if (file.isEmpty())
        return;
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the window was not shown for the screenshot");
    // The page paints on its own time: what shows after a quiet half second is the picture.
    waitFor([] { return false; }, 1500);
    const QRect r = rect();
    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
}

} // namespace zarvo::test
