#pragma once
// What both browser windows give their page beside their own buttons: the keys a desktop
// browser user has in their fingers, the page zoom (keys and Ctrl+wheel), the "Suchen" window,
// and the keys that put the focus into the address box. Each key runs its handler through the
// failure dispatcher, as a button click does.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QShortcut;
class QWidget;

namespace zarvo {

class Boxes;
class PageZoom;
class SiteQuestions;
class WebEngine;
class FindWindow;

// The platform's keys for a command, and ours beside them.
QList<QKeySequence> keysFor(QKeySequence::StandardKey standard, QList<QKeySequence> ours);

class BrowserTools : public QObject
{
    Q_OBJECT
public:
    // The window's own commands that the keys run; one left empty gets no key.
    struct Commands
    {
        std::function<void()> reload;  // F5, Ctrl+R
        std::function<void()> back;    // Alt+Left
        std::function<void()> forward; // Alt+Right
        std::function<void()> home;    // Alt+Home
        std::function<void()> stop;    // Esc, when nothing before it in escape() applies
    };
    // The place where the window shows its page title, where a new zoom level shows for a moment.
    struct TitlePlace
    {
        std::function<QString()> read;
        std::function<void(const QString &)> write;
    };

    // The keys both browser windows have, each row with what it runs: one of the window's own
    // commands, or one of the tools'. Esc, which goes along onto the whole screen, is bound
    // apart (escape()).
    struct KeyRow
    {
        const char *name;
        std::function<void()> Commands::*command; // the window's command, or null
        void (*tool)(BrowserTools &);             // else the tools' own
        std::optional<QKeySequence::StandardKey> standard; // the platform's keys for it, if any
        QList<QKeySequence> ours;
        // The platform's keys and ours beside them.
        QList<QKeySequence> keys() const;
    };
    static const QList<KeyRow> &keyTable();

    // The sites' questions tell a failing store of answers through boxes.
    BrowserTools(QWidget *window, Boxes &boxes, WebEngine *engine, QWidget *addressBox, TitlePlace title,
                 Commands commands);

    // Ctrl+L (and F6): the address box, its text selected.
    void focusAddress();
    // F6: into a site's question when one is shown and the focus is not there yet, else the
    // address box.
    void nextPart();
    // Esc, in the window and over the whole screen: the first of its steps that applies.
    void escape();
    // Ctrl+F: the find window. F3 / Shift+F3: on with the text there is, or the window first.
    void find();
    void findAgain(bool backward);

    PageZoom *zoom() const { return m_zoom; }
    // The sites' questions over the page.
    SiteQuestions *questions() const { return m_questions; }
    FindWindow *findWindow() const; // once opened

private:
    void bind(std::function<void()> handler, QList<QKeySequence> keys);
    void bindEscape(QWidget *window);

    QWidget *m_window;
    QPointer<WebEngine> m_engine;
    QPointer<QWidget> m_addressBox;
    PageZoom *m_zoom;
    SiteQuestions *m_questions;
    QPointer<FindWindow> m_findWindow;
    std::function<void()> m_stop;
};

} // namespace zarvo
