#include "forms.h"

#include "core/failure.h"
#include "nativewindow.h"
#include "twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace zarvo {

Form::Form(forms::Runtime &runtime, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_runtime(&runtime)
    , m_client(new QWidget(this))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_client, 1);
    m_client->setObjectName(QStringLiteral("client"));
}

Form::~Form()
{
    // A window that outlives its runtime (deleted after the program's end) has left no list.
    if (!m_runtime)
        return;
    auto &list = m_runtime->m_windows;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

QMenuBar *Form::menuBar()
{
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_layout->setMenuBar(m_menuBar);
    }
    return m_menuBar;
}

void Form::placeClientAt(int leftTwips, int topTwips)
{
    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    setGeometry(twips::px(leftTwips), twips::px(topTwips) - menuHeight, width(), height());
}

void Form::setFixedClientSize(int widthTwips, int heightTwips)
{
    m_client->setFixedSize(twips::px(widthTwips), twips::px(heightTwips));
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void Form::setClientSize(int widthTwips, int heightTwips)
{
    const int menuHeight = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    resize(twips::px(widthTwips), twips::px(heightTwips) + menuHeight);
}

void Form::Load()
{
    if (m_loaded)
        return;
    if (!m_runtime || m_runtime->sessionEnded()) {
        deleteLater();
        return;
    }
    m_loaded = true;
    m_runtime->m_windows.push_back(this);
    Form_Load();
}

void Form::Show()
{
    Load();
    if (!m_loaded) // the load handler may have unloaded the window
        return;
    show();
    raise();
    activateWindow();
}

void Form::ShowModal(QWidget *owner)
{
    Load();
    if (!m_loaded)
        return;
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &Form::unloaded, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
}

bool Form::closedAlong() const
{
    if (!m_runtime)
        return false;
    const std::vector<Form *> &list = m_runtime->windows();
    return std::any_of(list.begin(), list.end(),
                       [this](const Form *other) { return other != this && other->isUnloading(); });
}

bool Form::mayUnload()
{
    bool cancel = false;
    dispatch([&] { queryUnload(cancel); });
    return !cancel;
}

void Form::Unload()
{
    if (!m_loaded || m_unloading || !m_runtime)
        return;
    forms::Runtime &runtime = *m_runtime;
    const bool ask = !runtime.sessionEnded() && !closedAlong();
    m_unloading = true;
    int cancel = 0;
    // A session that ended while the window asked closes it all the same.
    if (ask && !mayUnload() && !runtime.sessionEnded())
        cancel = 1;
    if (!cancel)
        dispatch([&] { Form_Unload(cancel); });
    if (cancel) {
        m_unloading = false;
        return;
    }
    auto &list = runtime.m_windows;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_loaded = false;
    hide();
    emit unloaded();
    deleteLater();
    if (list.empty() && runtime.m_onEmpty)
        runtime.m_onEmpty();
}

void Form::Refresh()
{
    if (!isVisible())
        return;
    // A window manager maps a new window in its own time; painting before that shows nothing.
    constexpr int kMostWaitMs = 5000;
    const QDeadlineTimer deadline(kMostWaitMs);
    while (windowHandle() && !windowHandle()->isExposed() && !deadline.hasExpired()) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(int(qMin<qint64>(deadline.remainingTime(), 50)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    repaint();
    nativewindow::sync();
}

bool Form::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Qt has set the native title by now; an empty caption stays empty in the title bar.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show)
        nativewindow::keepEmptyTitle(this);
    return handled;
}

void Form::closeEvent(QCloseEvent *event)
{
    if (m_loaded)
        Unload();
    if (m_loaded)
        event->ignore();
    else
        event->accept();
}

namespace WindowList {
int Count(const forms::Runtime &runtime)
{
    return static_cast<int>(runtime.windows().size());
}

Form *Item(const forms::Runtime &runtime, int i)
{
    if (i < 0 || i >= Count(runtime))
        fail(ErrSubscript);
    return runtime.windows()[static_cast<size_t>(i)];
}
} // namespace WindowList

namespace forms {
Runtime::Runtime() = default;

Runtime::~Runtime() = default;

void Runtime::endSession()
{
    if (m_sessionEnded)
        return;
    m_sessionEnded = true;
    // The windows close once the handlers under way have returned (one whose box has just
    // closed, an engine callback): none of them finds its window gone under it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (WindowList::Count(*this) > 0)
                dispatch([this] { WindowList::Item(*this, 0)->Unload(); });
            // Windows that a nested close left behind close too, newest first, each asked once:
            // one that refused to close stays, and the loop still comes to its end.
            for (int i = WindowList::Count(*this) - 1; i >= 0; i = std::min(i - 1, WindowList::Count(*this) - 1))
                WindowList::Item(*this, i)->Unload();
        },
        Qt::QueuedConnection);
}

WebEngine *Runtime::createWebEngine(QWidget *parent)
{
    const WebEngineFactory &factory = m_engineFactory ? m_engineFactory : m_defaultEngineFactory;
    if (!factory)
        fail(ErrObjectNotSet);
    WebEngine *engine = factory(parent);
    // The engine may outlive the runtime (a window deleted after the program's end).
    engine->setFallbackNewWindowHandler([runtime = QPointer<Runtime>(this)] {
        return runtime && runtime->m_defaultNewWindow ? runtime->m_defaultNewWindow() : nullptr;
    });
    return engine;
}

void Runtime::setWebEngineFactory(WebEngineFactory factory)
{
    m_engineFactory = std::move(factory);
}

void Runtime::setDefaultWebEngineFactory(WebEngineFactory factory)
{
    m_defaultEngineFactory = std::move(factory);
}

void Runtime::setDefaultNewWindowHandler(WebEngine::NewWindowHandler handler)
{
    m_defaultNewWindow = std::move(handler);
}
} // namespace forms

} // namespace zarvo
