#pragma once
// The forms runtime: windows that are loaded (and so in the window list) before they are
// shown, shown modeless or modal with an owner, and unloaded with an unload hook. The close
// box unloads too. Shared instances are created and loaded on first reference, afresh after
// they were closed. When the last loaded window is unloaded, the program ends.

#include "core/current.h"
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

class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Joins the window list and runs Form_Load; does nothing when already loaded. Once the
    // session has ended, the window does not load but is disposed of.
    void Load();
    // Loads if needed, then shows the window modeless and raises it.
    void Show();
    // Loads if needed, shows the window modal to every other window, with owner as its
    // parent, and returns when it has been unloaded.
    void ShowModal(QWidget *owner);
    // Asks the window whether it may close (Form_QueryUnload), then runs Form_Unload; unless
    // either cancels, leaves the window list, hides and disposes of the window. Does nothing
    // when not loaded. A window that another window's unload handling closes is not asked
    // again (that window asked it), nor is any once the session has ended.
    void Unload();
    // Runs Form_QueryUnload alone: true when the window may close.
    bool QueryUnload();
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
    virtual void Form_QueryUnload(int &Cancel) { Q_UNUSED(Cancel); }
    virtual void Form_Unload(int &Cancel) { Q_UNUSED(Cancel); }
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *m_client;
    QVBoxLayout *m_layout;
    QMenuBar *m_menuBar = nullptr;
    bool m_loaded = false;
    bool m_unloading = false;
};

namespace WindowList {
int Count();
// The window at position i, oldest first; any other position fails with error 9.
Form *Item(int i);
} // namespace WindowList

namespace forms {
// Called when the window list becomes empty (the program's end). Tests leave it unset.
void setOnEmpty(std::function<void()> callback);

// The session ends (a stop request, a log-off): the windows close as the user's closing of the
// oldest one closes them, its unload handling closing the others newest first; any window left
// then closes too, newest first. They close once the handlers under way have returned (at the
// next turn of the event loop). From now on no window loads: one asked to load is disposed of
// instead, so that nothing a handler does once its box has closed keeps the program running.
// Tests that end several sessions in one process start the next with resumeSession().
void endSession();
bool sessionEnded();
void resumeSession();

// What the windows of one program share: the window list, the shared instances, the
// session's state. The program's owner makes one; a test that makes windows makes its own.
// While one exists, it is the current one.
class Runtime : public core::Current<Runtime>
{
public:
    static constexpr const char *kKind = "forms runtime";

    std::vector<Form *> windows; // loaded, oldest first
    std::function<void()> onEmpty;
    bool sessionEnded = false;
    // The shared instance of each window kind.
    std::map<std::type_index, QPointer<Form>> shared;
    UiFacilities ui;
    // The engines of the windows: the program's own, and one a test installed in its place.
    WebEngineFactory engineFactory;
    WebEngineFactory defaultEngineFactory;
    // What a window's engine does with a page's new-window request its window does not handle.
    WebEngine::NewWindowHandler defaultNewWindow;
};

// The shared instance of a window kind: created and loaded on its first reference, created
// afresh on the next reference after it was closed; made with args when it is made.
template<class T, class... Args>
T &shared(Args... args)
{
    QPointer<Form> &slot = Runtime::current().shared[std::type_index(typeid(T))];
    if (!slot || !slot->isLoaded() || slot->isUnloading()) {
        slot = new T(args...);
        slot->Load();
    }
    return static_cast<T &>(*slot);
}

// The shared instance if it is loaded, else nullptr; creates nothing.
template<class T>
T *sharedIfLoaded()
{
    auto &map = Runtime::current().shared;
    const auto it = map.find(std::type_index(typeid(T)));
    return it != map.end() && it->second && it->second->isLoaded() ? static_cast<T *>(it->second.data()) : nullptr;
}
} // namespace forms

// Makes the engine of a window with the factory installed, and gives it the program's handling
// of new-window requests. Fails with error 91 when there is no factory.
WebEngine *createWebEngine(QWidget *parent);
void setWebEngineFactory(WebEngineFactory factory); // an empty factory restores the default
// The program's own engine, set once at start.
void setDefaultWebEngineFactory(WebEngineFactory factory);
// The program's handling of new-window requests that a window does not handle itself.
void setDefaultNewWindowHandler(WebEngine::NewWindowHandler handler);

} // namespace zarvo
