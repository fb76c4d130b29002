#pragma once
// What the windows need of the window system beyond Qt: waiting until the window system has
// carried out what it was asked, and a title bar that stays empty for a window without a caption.
// On the X11 platform through the X connection Qt uses; elsewhere these do nothing.

class QWidget;

namespace zarvo::nativewindow {

// Returns once the window system has carried out every request sent to it so far (drawing
// included), so that what was painted stands on the screen.
void sync();

// Qt gives a window with an empty title the application's name in its title bar; this puts the
// empty caption back into the title that the window manager shows (_NET_WM_NAME). Does nothing
// for a window with a title or without a native window.
void keepEmptyTitle(QWidget *window);

} // namespace zarvo::nativewindow
