#include "browsertools.h"

#include "core/failure.h"
#include "engine/webengine.h"
#include "frmFind.h"
#include "pagezoom.h"
#include "sitequestions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

namespace zarvo {
// A platform key that edits text (Backspace for Back on some platforms) is left out: in a
// browser window it belongs to the address box and the page's forms.
QList<QKeySequence> keysFor(QKeySequence::StandardKey standard, QList<QKeySequence> ours)
{
    QList<QKeySequence> keys;
    for (const QKeySequence &key : QKeySequence::keyBindings(standard)) {
        const QKeyCombination combination = key[0];
        if (combination.key() == Qt::Key_Backspace)
            continue;
        keys.append(key);
    }
    for (const QKeySequence &key : ours)
        if (!keys.contains(key))
            keys.append(key);
    return keys;
}

BrowserTools::BrowserTools(QWidget *window, WebEngine *engine, QWidget *addressBox, TitlePlace title, Commands commands)
    : QObject(window)
    , m_window(window)
    , m_engine(engine)
    , m_addressBox(addressBox)
    , m_zoom(new PageZoom(engine, std::move(title.read), std::move(title.write), this))
    , m_questions(new SiteQuestions(engine, engine->sitePermissions(), this))
    , m_stop(std::move(commands.stop))
{
    m_zoom->watchWheel(engine->widget());
    bind(commands.reload, keysFor(QKeySequence::Refresh, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}));
    bind(commands.back, keysFor(QKeySequence::Back, {QKeySequence(Qt::ALT | Qt::Key_Left)}));
    bind(commands.forward, keysFor(QKeySequence::Forward, {QKeySequence(Qt::ALT | Qt::Key_Right)}));
    bind(commands.home, {QKeySequence(Qt::ALT | Qt::Key_Home)});
    bind([this] { focusAddress(); }, {QKeySequence(Qt::CTRL | Qt::Key_L)});
    bind([this] { nextPart(); }, {QKeySequence(Qt::Key_F6)});
    bindEscape(m_window);
    // A page over the whole screen is in a window of its own, where Esc brings it back.
    connect(engine, &WebEngine::fullScreenChanged, this, [this](bool fullScreen) {
        if (fullScreen && m_engine && m_engine->fullScreenWidget())
            bindEscape(m_engine->fullScreenWidget());
    });
    bind([this] { m_zoom->zoomIn(); },
         keysFor(QKeySequence::ZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}));
    bind([this] { m_zoom->zoomOut(); }, keysFor(QKeySequence::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}));
    bind([this] { m_zoom->reset(); }, {QKeySequence(Qt::CTRL | Qt::Key_0)});
    bind([this] { find(); }, keysFor(QKeySequence::Find, {QKeySequence(Qt::CTRL | Qt::Key_F)}));
    bind([this] { findAgain(false); }, keysFor(QKeySequence::FindNext, {QKeySequence(Qt::Key_F3)}));
    bind([this] { findAgain(true); }, keysFor(QKeySequence::FindPrevious, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}));
}

void BrowserTools::bind(std::function<void()> handler, QList<QKeySequence> keys)
{
    if (!handler)
        return;
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, m_window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_window, [handler] { dispatch(handler); });
        m_shortcuts.append(shortcut);
    }
}

void BrowserTools::bindEscape(QWidget *window)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { dispatch([this] { escape(); }); });
    if (window == m_window)
        m_shortcuts.append(shortcut);
}

void BrowserTools::escape()
{
    // A page over the whole screen comes back into its window.
    if (m_engine && m_engine->isFullScreen()) {
        m_engine->exitFullScreen();
        return;
    }
    // A site's question over the page is dismissed: refused this once.
    if (m_questions->dismiss())
        return;
    // The page stops loading.
    if (m_stop)
        m_stop();
}

void BrowserTools::focusAddress()
{
    if (!m_addressBox)
        return;
    m_addressBox->setFocus(Qt::ShortcutFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(m_addressBox.data()))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(m_addressBox.data()); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void BrowserTools::nextPart()
{
    if (!m_questions->focusBar())
        focusAddress();
}

void BrowserTools::find()
{
    frmFind::open(m_findWindow, m_engine, m_window);
}

frmFind *BrowserTools::findWindow() const
{
    return m_findWindow;
}

void BrowserTools::findAgain(bool backward)
{
    frmFind::again(m_findWindow, m_engine, m_window, backward);
}

} // namespace zarvo
