#pragma once
// A page on the whole screen at its own request (a video, a presentation,
// element.requestFullscreen()): the page moves into a window of its own that covers the screen
// of the window holding it, with a hint for a few seconds how to get back; then it moves back.
// The window that holds the page is never moved, resized or restacked, so it comes back as it
// was, and the place it saves is its own.

#include <QObject>
#include <QPointer>

class QLabel;
class QWebEngineFullScreenRequest;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace zarvo {

class EngineFullScreen final : public QObject
{
    Q_OBJECT
public:
    static const QString kHint; // "Vollbild – zum Beenden Esc drücken"
    static constexpr int kHintMs = 4000;

    // view shows page in its window.
    EngineFullScreen(QWebEnginePage *page, QWebEngineView *view, QObject *parent);
    ~EngineFullScreen() override;

    bool active() const { return m_window != nullptr; }
    QWidget *window() const;

    // Answers the page's request to go onto the whole screen, or to come back.
    void request(QWebEngineFullScreenRequest request);
    // Asks the page to come back; it does, and tells the page so.
    void exit();
    // Brings the page back into its window at once, as the window closes or before the page
    // goes.
    void release();

signals:
    void changed(bool active);

private:
    void enter();
    void leave(bool giveBackKeys);

    QPointer<QWebEnginePage> m_page;
    QPointer<QWebEngineView> m_view; // in the window that holds the engine; Qt may delete it first
    QPointer<QWidget> m_window;      // the window over the whole screen, while there is one
    QPointer<QLabel> m_hint;
    bool m_hostWasActive = false;
};

} // namespace zarvo
