#pragma once
// A desktop of its own for tests that must see the screen as a user does: an X server (Xvfb,
// xserver.h) on a free display with a real window manager (openbox) on it, and a connection to
// that server that asks it what it shows: the stacking order, which window has the keyboard focus, the
// titles the window manager reads, frames, and the pixels on the screen.
//
// Tests whose binary uses ZARVO_DESKTOP_TEST_MAIN also show their own windows on that display
// (the xcb platform in place of offscreen). Without Xvfb, openbox or xdotool the tests skip; a
// desktop that does not come up although they are there is a failure.

#include "app/application.h"
#include "app/program.h"
#include "support/testmain.h"
#include "support/xserver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <xcb/xcb.h>

namespace zarvo::test {

class Desktop
{
public:
    Desktop() = default;
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;
    ~Desktop() { stop(); }

    // Starts the X server and the window manager and waits until the window manager has taken
    // over the screen. Returns false and says why when it could not.
    bool start()
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                m_missing = true;
                m_why = QStringLiteral("%1 is not installed (scripts/setup.sh installs it)").arg(QLatin1String(tool));
                return false;
            }
        }
        if (!m_x.start())
            return failed(m_x.whyNot());
        m_display = m_x.display();
        m_connection = m_x.connection();
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Changes of the window manager's lists and of the focus arrive as events on the root.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        m_manager.setProcessEnvironment(env);
        m_manager.setProgram(QStringLiteral("openbox"));
        m_manager.setArguments({QStringLiteral("--sm-disable")});
        m_manager.setProcessChannelMode(QProcess::MergedChannels);
        m_manager.start();
        m_manager.waitForStarted(30000);
        if (!waitFor([&] { return !windowManagerName().isEmpty(); }, 60000))
            return failed(QStringLiteral("openbox did not take over the screen: ")
                          + QString::fromLocal8Bit(m_manager.readAll()));
        m_running = true;
        return true;
    }

    void stop()
    {
        m_connection = nullptr;
        m_x.closeConnection();
        if (m_manager.state() != QProcess::NotRunning) {
            m_manager.terminate();
            if (!m_manager.waitForFinished(10000)) {
                m_manager.kill();
                m_manager.waitForFinished(10000);
            }
        }
        m_x.stop();
        m_running = false;
    }

    bool running() const { return m_running; }
    // Whether the tools are missing (skip), as opposed to a desktop that failed (fail).
    bool toolsMissing() const { return m_missing; }
    QString whyNot() const { return m_why; }
    QString display() const { return m_display; }

    // The environment for a program that is to run on this desktop.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION")); // the test's own, not the program's
        return env;
    }

    // Waits until the condition holds, re-checking whenever the X server reports a change on
    // the screen and at least every 50 ms; the test's own windows go on handling their events.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            if (QCoreApplication::instance()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            const qint64 slice = QCoreApplication::instance() ? 10 : 50;
            ::poll(&fd, 1, int(qBound<qint64>(0, deadline.remainingTime(), slice)));
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                free(event);
        }
    }

    // ---- what the X server knows --------------------------------------------------------------

    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return a;
    }

    // The raw value of a property, and whether the window has it at all.
    std::optional<QByteArray> property(xcb_window_t window, const char *name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr);
        if (!reply)
            return std::nullopt;
        std::optional<QByteArray> out;
        if (reply->type != XCB_ATOM_NONE)
            out = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                             xcb_get_property_value_length(reply));
        free(reply);
        return out;
    }

    QList<uint32_t> cardinals(xcb_window_t window, const char *name)
    {
        const QByteArray raw = property(window, name).value_or(QByteArray());
        QList<uint32_t> out;
        for (qsizetype i = 0; i + 4 <= raw.size(); i += 4)
            out.append(*reinterpret_cast<const uint32_t *>(raw.constData() + i));
        return out;
    }

    QStringList atomNames(xcb_window_t window, const char *name)
    {
        QStringList out;
        for (uint32_t a : cardinals(window, name)) {
            xcb_get_atom_name_reply_t *reply =
                xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, a), nullptr);
            if (reply) {
                out.append(QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)));
                free(reply);
            }
        }
        return out;
    }

    QString windowManagerName()
    {
        const QList<uint32_t> check = cardinals(m_root, "_NET_SUPPORTING_WM_CHECK");
        if (check.isEmpty())
            return {};
        return QString::fromUtf8(property(check.first(), "_NET_WM_NAME").value_or(QByteArray()));
    }

    // The windows the window manager manages, bottom to top.
    QList<xcb_window_t> managedWindows() { return cardinals(m_root, "_NET_CLIENT_LIST_STACKING"); }

    // The managed window of a process with the given title (_NET_WM_NAME), or 0.
    xcb_window_t findWindow(qint64 pid, const QString &title)
    {
        for (xcb_window_t w : managedWindows()) {
            const QList<uint32_t> owner = cardinals(w, "_NET_WM_PID");
            if ((pid == 0 || (!owner.isEmpty() && owner.first() == pid))
                && QString::fromUtf8(property(w, "_NET_WM_NAME").value_or(QByteArray())) == title)
                return w;
        }
        return 0;
    }

    // The managed window of a process with the given window type (_NET_WM_WINDOW_TYPE_...), or 0.
    xcb_window_t findWindowOfType(qint64 pid, const QString &type)
    {
        for (xcb_window_t w : managedWindows()) {
            const QList<uint32_t> owner = cardinals(w, "_NET_WM_PID");
            if ((pid == 0 || (!owner.isEmpty() && owner.first() == pid))
                && atomNames(w, "_NET_WM_WINDOW_TYPE").value(0) == type)
                return w;
        }
        return 0;
    }

    bool isViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    // The window's own area on the screen, without the frame the window manager puts around it.
    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *g =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!g)
            return {};
        xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QRect r;
        if (t)
            r = QRect(t->dst_x, t->dst_y, g->width, g->height);
        free(t);
        free(g);
        return r;
    }

    // The window with the frame the window manager drew around it (_NET_FRAME_EXTENTS: left,
    // right, top, bottom).
    QRect frameGeometry(xcb_window_t window)
    {
        const QRect inner = geometry(window);
        const QList<uint32_t> e = cardinals(window, "_NET_FRAME_EXTENTS");
        if (e.size() != 4)
            return inner;
        return inner.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }

    // The child of the root that holds the window: its frame, or the window itself.
    xcb_window_t topLevelOf(xcb_window_t window)
    {
        for (int guard = 0; guard < 64; ++guard) {
            xcb_query_tree_reply_t *tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
            if (!tree)
                return 0;
            const xcb_window_t parent = tree->parent;
            free(tree);
            if (parent == m_root || parent == XCB_WINDOW_NONE)
                return window;
            window = parent;
        }
        return 0;
    }

    // Every visible window on the screen that lies above the given one and covers part of it,
    // as the X server stacks them (override-redirect windows such as menus included).
    QList<xcb_window_t> windowsCovering(xcb_window_t window)
    {
        const xcb_window_t top = topLevelOf(window);
        const QRect area = frameGeometry(window);
        QList<xcb_window_t> out;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return out;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        bool above = false;
        for (int i = 0; i < count; ++i) { // bottom to top
            if (children[i] == top) {
                above = true;
                continue;
            }
            if (!above)
                continue;
            xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            const bool visible = a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
            free(a);
            if (visible && geometry(children[i]).intersects(area))
                out.append(children[i]);
        }
        free(tree);
        return out;
    }

    // The window that has the keyboard focus, and whether it is the given window or inside it.
    xcb_window_t inputFocus()
    {
        xcb_get_input_focus_reply_t *reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t focus = reply ? reply->focus : 0;
        free(reply);
        return focus;
    }
    bool hasFocus(xcb_window_t window)
    {
        for (xcb_window_t w = inputFocus(); w != 0 && w != m_root;) {
            if (w == window)
                return true;
            xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, w), nullptr);
            w = tree ? tree->parent : 0;
            free(tree);
        }
        return false;
    }

    // What the screen shows, as a user sees it.
    QImage screenshot(QRect area = {})
    {
        if (area.isNull())
            area = QRect(0, 0, 1280, 1024);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr);
        if (!reply)
            return {};
        const QImage image(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4,
                           QImage::Format_RGB32);
        QImage copy = image.copy();
        free(reply);
        return copy;
    }

    // Types keys as a user does (XTEST), into whichever window has the focus.
    bool key(const QString &keys)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
        return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
    }

private:
    bool failed(const QString &why)
    {
        m_why = why;
        stop();
        return false;
    }

    XServer m_x;
    QProcess m_manager;
    QTemporaryDir m_home;
    QString m_display;
    QString m_why;
    bool m_missing = false;
    bool m_running = false;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// The desktop of this test binary.
inline Desktop &desktop()
{
    static Desktop instance;
    return instance;
}

} // namespace zarvo::test

// Skips the test when the tools are missing; fails it when the desktop did not come up.
#define ZARVO_REQUIRE_DESKTOP()                                                                    \
    do {                                                                                           \
        if (!zarvo::test::desktop().running()) {                                                   \
            if (zarvo::test::desktop().toolsMissing())                                             \
                QSKIP(qPrintable(zarvo::test::desktop().whyNot()));                                \
            QFAIL(qPrintable(zarvo::test::desktop().whyNot()));                                    \
        }                                                                                          \
    } while (false)

// The main function of a test binary whose windows show on the desktop: the desktop starts
// first, then the application connects to it.
#define ZARVO_DESKTOP_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (zarvo::test::desktop().start()) {                                                      \
            qputenv("DISPLAY", zarvo::test::desktop().display().toLatin1());                       \
            qputenv("QT_QPA_PLATFORM", "xcb");                                                     \
            qunsetenv("WAYLAND_DISPLAY");                                                          \
            /* The test's own windows draw no OpenGL. Loaded, Mesa's driver is unloaded at the  */ \
            /* end with a block of its own unfreed, which the leak check can then no longer     */ \
            /* trace to a library.                                                              */ \
            qputenv("QT_XCB_GL_INTEGRATION", "none");                                              \
        }                                                                                          \
        zarvo::application::registerUrlSchemes();                                                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        zarvo::Program program(app);                                                               \
        zarvo::test::currentProgram() = &program;                                                  \
        zarvo::test::currentDisk() = &program.disk();                                              \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int result = QTest::qExec(&tc, argc, argv);                                          \
        return result;                                                                             \
    }
