#include "browsertools.h"

#include "core/failure.h"
#include "engine/webengine.h"
#include "findwindow.h"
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

const QList<BrowserTools::KeyRow> &BrowserTools::keyTable()
{
    using K = QKeySequence;
    static const QList<KeyRow> rows = {
        {"reload", &Commands::reload, nullptr, K::Refresh, {K(Qt::Key_F5), K(Qt::CTRL | Qt::Key_R)}},
        {"back", &Commands::back, nullptr, K::Back, {K(Qt::ALT | Qt::Key_Left)}},
        {"forward", &Commands::forward, nullptr, K::Forward, {K(Qt::ALT | Qt::Key_Right)}},
        {"home", &Commands::home, nullptr, std::nullopt, {K(Qt::ALT | Qt::Key_Home)}},
        {"address", nullptr, [](BrowserTools &t) { t.focusAddress(); }, std::nullopt, {K(Qt::CTRL | Qt::Key_L)}},
        {"next part", nullptr, [](BrowserTools &t) { t.nextPart(); }, std::nullopt, {K(Qt::Key_F6)}},
        {"zoom in", nullptr, [](BrowserTools &t) { t.m_zoom->zoomIn(); }, K::ZoomIn,
         {K(Qt::CTRL | Qt::Key_Plus), K(Qt::CTRL | Qt::Key_Equal), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}},
        {"zoom out", nullptr, [](BrowserTools &t) { t.m_zoom->zoomOut(); }, K::ZoomOut, {K(Qt::CTRL | Qt::Key_Minus)}},
        {"zoom reset", nullptr, [](BrowserTools &t) { t.m_zoom->reset(); }, std::nullopt, {K(Qt::CTRL | Qt::Key_0)}},
        {"find", nullptr, [](BrowserTools &t) { t.find(); }, K::Find, {K(Qt::CTRL | Qt::Key_F)}},
        {"find next", nullptr, [](BrowserTools &t) { t.findAgain(false); }, K::FindNext, {K(Qt::Key_F3)}},
        {"find previous", nullptr, [](BrowserTools &t) { t.findAgain(true); }, K::FindPrevious, {K(Qt::SHIFT | Qt::Key_F3)}},
    };
    return rows;
}

QList<QKeySequence> BrowserTools::KeyRow::keys() const
{
    return standard ? keysFor(*standard, ours) : ours;
}

BrowserTools::BrowserTools(QWidget *window, Boxes &boxes, WebEngine *engine, QWidget *addressBox, TitlePlace title,
                           Commands commands)
    : QObject(window)
    , m_window(window)
    , m_engine(engine)
    , m_addressBox(addressBox)
    , m_zoom(new PageZoom(engine, std::move(title.read), std::move(title.write), this))
    , m_questions(new SiteQuestions(engine, engine->sitePermissions(), boxes, this))
    , m_stop(std::move(commands.stop))
{
    m_zoom->watchWheel(engine->widget());
    for (const KeyRow &row : keyTable()) {
        if (row.command)
            bind(commands.*row.command, row.keys());
        else
            bind([this, tool = row.tool] { tool(*this); }, row.keys());
    }
    bindEscape(m_window);
    // A page over the whole screen is in a window of its own, where Esc brings it back.
    connect(engine, &WebEngine::fullScreenChanged, this, [this](bool fullScreen) {
        if (fullScreen && m_engine && m_engine->fullScreenWidget())
            bindEscape(m_engine->fullScreenWidget());
    });
}

void BrowserTools::bind(std::function<void()> handler, QList<QKeySequence> keys)
{
    if (!handler)
        return;
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, m_window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_window, [handler] { dispatch(handler); });
    }
}

void BrowserTools::bindEscape(QWidget *window)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { dispatch([this] { escape(); }); });
}

void BrowserTools::escape()
{
    if (m_engine && m_engine->isFullScreen()) {
        m_engine->exitFullScreen();
        return;
    }
    // A dismissed question is refused this once, and nothing is kept.
    if (m_questions->dismiss())
        return;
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
    FindWindow::open(m_findWindow, m_engine, m_window);
}

FindWindow *BrowserTools::findWindow() const
{
    return m_findWindow;
}

void BrowserTools::findAgain(bool backward)
{
    FindWindow::again(m_findWindow, m_engine, m_window, backward);
}

} // namespace zarvo
