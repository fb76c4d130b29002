#pragma once
// The forms runtime: windows that are loaded (and so in the window list) before they are
// shown, shown modeless or modal with an owner, and unloaded with an unload hook. The close
// box unloads too. Shared instances are created and loaded on first reference, afresh after
// they were closed. When the last loaded window is unloaded, the program ends.

#include "engine/webengine.h"
#include "ui.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

class QMenuBar;
class QVBoxLayout;

namespace zarvo {

class Form;

namespace forms {
// What the windows of one program share: the window list, the shared instances, the
// session's state, the facilities every window asks (Ui) and how a window gets its engine. The
// program's owner makes one and hands it to each window it makes, which hands it on to the
// windows it makes in turn; a test that makes windows makes its own.
class Runtime : public QObject
{
public:
    Runtime();
    ~Runtime() override;

    UiFacilities ui;

    // The loaded windows, oldest first.
    const std::vector<Form *> &windows() const { return m_windows; }

    // Called when the window list becomes empty (the program's end). Tests leave it unset.
    void setOnEmpty(std::function<void()> callback) { m_onEmpty = std::move(callback); }

    // The session ends (a stop request, a log-off): the windows close as the user's closing of
    // the oldest one closes them, its unload handling closing the others newest first; any
    // window left then closes too, newest first. They close once the handlers under way have
    // returned (at the next turn of the event loop). From now on no window loads: one asked to
    // load is disposed of instead, so that nothing a handler does once its box has closed keeps
    // the program running. Tests that end several sessions in one process start the next with
    // resumeSession().
    void endSession();
    bool sessionEnded() const { return m_sessionEnded; }
    void resumeSession() { m_sessionEnded = false; }

    // Makes the engine of a window with the factory installed, and gives it the program's
    // handling of new-window requests. Fails with error 91 when there is no factory.
    WebEngine *createWebEngine(QWidget *parent);
    void setWebEngineFactory(WebEngineFactory factory); // an empty factory restores the default
    // The program's own engine, set once at start.
    void setDefaultWebEngineFactory(WebEngineFactory factory);
    // The program's handling of new-window requests that a window does not handle itself.
    void setDefaultNewWindowHandler(WebEngine::NewWindowHandler handler);

    // The place of a window kind's shared instance (shared() below).
    QPointer<Form> &sharedSlot(std::type_index kind) { return m_shared[kind]; }

private:
    friend class zarvo::Form;

    std::vector<Form *> m_windows;
    std::function<void()> m_onEmpty;
    bool m_sessionEnded = false;
    std::map<std::type_index, QPointer<Form>> m_shared;
    // The engines of the windows: the program's own, and one a test installed in its place.
    WebEngineFactory m_engineFactory;
    WebEngineFactory m_defaultEngineFactory;
    // What a window's engine does with a page's new-window request its window does not handle.
    WebEngine::NewWindowHandler m_defaultNewWindow;
};
} // namespace forms


class Form : public QWidget
{
    Q_OBJECT
public:
    // The window belongs to runtime: it joins its list and asks its facilities.
    explicit Form(forms::Runtime &runtime, QWidget *parent = nullptr);
    ~Form() override;

    forms::Runtime &runtime() const { return *m_runtime; }

    // Joins the window list and runs Form_Load; does nothing when already loaded. Once the
    // session has ended, the window does not load but is disposed of.
    void Load();
    // Loads if needed, then shows the window modeless and raises it.
    void Show();
    // Loads if needed, shows the window modal to every other window, with owner as its
    // parent, and returns when it has been unloaded.
    void ShowModal(QWidget *owner);
    // Asks the window whether it may close (queryUnload), then runs Form_Unload; unless
    // either cancels, leaves the window list, hides and disposes of the window. Does nothing
    // when not loaded. A window that another window's unload handling closes is not asked
    // again (that window asked it), nor is any once the session has ended.
    void Unload();
    // Runs queryUnload alone: true when the window may close.
    bool mayUnload();
    // Repaints the window at once. A window that has just been shown is first given the time
    // the window system takes to put it on the screen (a few seconds at most), so that it
    // stands there complete when this returns.
    void Refresh();

    bool isLoaded() const { return m_loaded; }
    bool isUnloading() const { return m_unloading; }
    // Another window's unload handling is under way, which closes this one too and asks it
    // first.
    bool closedAlong() const;

    // The area in which the layout's twips are measured; the menu bar, when there is one,
    // lies above it as on the original platform.
    QWidget *client() const { return m_client; }
    QMenuBar *menuBar();
    // Places the window so that its client area starts at the given screen position (twips).
    void placeClientAt(int leftTwips, int topTwips);
    // Fixes the client area to the given size (twips); the user cannot resize the window.
    void setFixedClientSize(int widthTwips, int heightTwips);
    // Sets the initial client size (twips) of a resizable window.
    void setClientSize(int widthTwips, int heightTwips);

signals:
    void unloaded();

protected:
    virtual void Form_Load() {}
    // Sets cancel when the window must stay open.
    virtual void queryUnload(bool &cancel) { Q_UNUSED(cancel); }
    virtual void Form_Unload(int &Cancel) { Q_UNUSED(Cancel); }
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A window deleted after the program's end meets no runtime.
    QPointer<forms::Runtime> m_runtime;
    QWidget *m_client;
    QVBoxLayout *m_layout;
    QMenuBar *m_menuBar = nullptr;
    bool m_loaded = false;
    bool m_unloading = false;
};

namespace WindowList {
int Count(const forms::Runtime &runtime);
// The window at position i, oldest first; any other position fails with error 9.
Form *Item(const forms::Runtime &runtime, int i);
} // namespace WindowList

namespace forms {
// The shared instance of a window kind: created (from args) and loaded on its first reference,
// created afresh on the next reference after it was closed.
// The instance is made on runtime, which is handed to its constructor first.
template<class T, class... Args>
T &shared(Runtime &runtime, Args &&...args)
{
    QPointer<Form> &slot = runtime.sharedSlot(std::type_index(typeid(T)));
    if (!slot || !slot->isLoaded() || slot->isUnloading()) {
        slot = new T(runtime, std::forward<Args>(args)...);
        slot->Load();
    }
    return static_cast<T &>(*slot);
}

// The shared instance if it is loaded, else nullptr; creates nothing.
template<class T>
T *sharedIfLoaded(Runtime &runtime)
{
    const QPointer<Form> &slot = runtime.sharedSlot(std::type_index(typeid(T)));
    return slot && slot->isLoaded() ? static_cast<T *>(slot.data()) : nullptr;
}
} // namespace forms

} // namespace zarvo
