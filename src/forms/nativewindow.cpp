/*
 * Talks to the X server over the connection that Qt already holds, for two things: waiting until
 * sent requests are done, and writing an empty window title. Both entry points first fetch the
 * connection and return quietly when there is none.
 */
#include "nativewindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <xcb/xcb.h>

namespace zarvo::nativewindow {
namespace {

// Null before the application object exists or on another platform. Qt owns the connection; do not
// close it.
xcb_connection_t *x11Connection()
{
    auto *app = qGuiApp;
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer. The 0 lets the server create a missing atom, so XCB_ATOM_NONE
// means the request failed.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

} // namespace

void sync()
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    // A request with a reply: the server answers it only after everything sent before.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void keepEmptyTitle(QWidget *window)
{
    if (!window || !window->isWindow() || !window->windowTitle().isEmpty() || !window->windowHandle())
        return;
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    // Zero length with REPLACE leaves the property present but empty.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, name, utf8, 8, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
}

} // namespace zarvo::nativewindow
