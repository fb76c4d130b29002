#include "fullscreen.h"

#include "plaintooltip.h"

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

namespace zarvo {
namespace {

constexpr int kHintTopPx = 40;

// The window over the whole screen: the page, and the hint above it near the top. Closed by
// the window manager, it brings the page back as Esc does.
class FullScreenWindow final : public QWidget
{
public:
    FullScreenWindow(QWidget *host, std::function<void()> closing)
        : QWidget(host, Qt::Window)
        , m_closing(std::move(closing))
        , m_view(new QWebEngineView(this))
        , m_hint(new QLabel(EngineFullScreen::kHint, this))
    {
        setObjectName(QStringLiteral("fullScreenWindow"));
        setWindowTitle(host->windowTitle());
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_view->setObjectName(QStringLiteral("fullScreenView"));
        keepToolTipsPlain(m_view);
        m_hint->setObjectName(QStringLiteral("fullScreenHint"));
        m_hint->setTextFormat(Qt::PlainText);
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_hint->setStyleSheet(QStringLiteral("QLabel { background: rgba(32, 32, 32, 210); color: white;"
                                             " border-radius: 8px; padding: 12px 24px; font-size: 12pt; }"));
        m_hint->adjustSize();
        m_hint->raise();
    }

    QWebEngineView *view() const { return m_view; }
    QLabel *hint() const { return m_hint; }
    // Closing from now on is the program's own.
    void forgetClosing() { m_closing = nullptr; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_hint->move((width() - m_hint->width()) / 2, kHintTopPx);
        m_hint->raise();
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (auto closing = std::exchange(m_closing, nullptr))
            closing();
        QWidget::closeEvent(event);
    }

private:
    std::function<void()> m_closing;
    QWebEngineView *m_view;
    QLabel *m_hint;
};

FullScreenWindow *fullScreenWindow(QWidget *window)
{
    return static_cast<FullScreenWindow *>(window);
}

} // namespace

const QString EngineFullScreen::kHint = QStringLiteral("Vollbild – zum Beenden Esc drücken");

EngineFullScreen::EngineFullScreen(QWebEnginePage *page, QWebEngineView *view, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_view(view)
{
}

EngineFullScreen::~EngineFullScreen()
{
    release();
}

QWidget *EngineFullScreen::window() const
{
    return m_window;
}

void EngineFullScreen::request(QWebEngineFullScreenRequest request)
{
    if (!request.toggleOn()) {
        request.accept();
        leave(true);
        return;
    }
    if (!active())
        enter();
    if (active())
        request.accept();
    else
        request.reject();
}

void EngineFullScreen::enter()
{
    QWidget *host = m_view ? m_view->window() : nullptr;
    // Only a page that the user sees goes onto the whole screen.
    if (!m_page || !host || !host->isVisible())
        return;
    m_hostWasActive = host->isActiveWindow();
    auto *window = new FullScreenWindow(host, [this] { exit(); });
    m_window = window;
    m_hint = window->hint();
    window->view()->setPage(m_page);
    window->setGeometry(host->screen()->geometry());
    window->showFullScreen();
    window->raise();
    window->activateWindow();
    window->view()->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(kHintMs, m_hint, &QWidget::hide);
    emit changed(true);
}

void EngineFullScreen::exit()
{
    if (!active())
        return;
    // The page hears that it is back in its window; the window does not wait for it, so that
    // Esc brings it back even from a page that no longer answers.
    if (m_page)
        m_page->triggerAction(QWebEnginePage::ExitFullScreen);
    leave(true);
}

void EngineFullScreen::leave(bool giveBackKeys)
{
    if (!active())
        return;
    auto *window = fullScreenWindow(m_window);
    m_window = nullptr;
    window->forgetClosing();
    if (m_view && m_page)
        m_view->setPage(m_page); // takes it out of the window over the screen
    else
        window->view()->setPage(nullptr);
    window->hide();
    window->deleteLater();
    // The window that holds the page was under the one over the screen all along; it gets the
    // keys back when it had them.
    QWidget *host = m_view ? m_view->window() : nullptr;
    if (giveBackKeys && m_hostWasActive && host && host->isVisible()) {
        host->activateWindow();
        m_view->setFocus(Qt::OtherFocusReason);
    }
    emit changed(false);
}

void EngineFullScreen::release()
{
    leave(false);
}

} // namespace zarvo
