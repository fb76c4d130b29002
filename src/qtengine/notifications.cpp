#include "notifications.h"

#include "engine/site.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>

namespace zarvo {
namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1) && !a.host().isEmpty();
}

// The page's text, at most most characters long; a longer one ends in "…". A character made of
// two UTF-16 units is not split, which would leave text that is not valid UTF-16.
QString cut(const QString &text, int most)
{
    if (text.size() <= most)
        return text;
    qsizetype keep = most - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

} // namespace

bool SiteRate::take(const QString &site, double now)
{
    const auto refilled = [now](const Allowance &allowance) {
        return std::min<double>(kBurst, allowance.left + (now - allowance.at) * kPerSecond);
    };
    // A site with its whole allowance back is as one never seen.
    std::erase_if(m_sites, [&](const auto &entry) { return refilled(entry.second) >= kBurst; });
    Allowance &allowance = m_sites.try_emplace(site, Allowance{double(kBurst), now}).first->second;
    allowance.left = refilled(allowance);
    allowance.at = now;
    if (allowance.left < 1)
        return false;
    allowance.left -= 1;
    return true;
}

NotificationLine::NotificationLine(QWebEngineView *view)
    : QFrame(view)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("notificationLine"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setCursor(Qt::PointingHandCursor);
    m_text->setObjectName(QStringLiteral("notificationText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setForegroundRole(QPalette::ToolTipText);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("notificationClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setAutoRaise(true);
    close->setCursor(Qt::ArrowCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 2, 2);
    row->addWidget(m_text, 1);
    row->addWidget(close);
    connect(close, &QToolButton::clicked, this, &NotificationLine::closeClicked);
    // The page's own widget may be made anew (another renderer): the line stays above it.
    view->installEventFilter(this);
    place();
    show();
}

void NotificationLine::setText(const QString &text)
{
    m_text->setText(text);
    // A tooltip that looks like markup is read as markup (a page's <img> would have Qt read the
    // file it names): the page's text goes in as text.
    setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

QString NotificationLine::text() const
{
    return m_text->text();
}

void NotificationLine::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    emit clicked();
}

bool NotificationLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QFrame::eventFilter(watched, event);
}

void NotificationLine::place()
{
    const auto *view = parentWidget();
    const int height = sizeHint().height();
    setGeometry(0, view->height() - height, view->width(), height);
    raise();
}

Notifications::Notifications()
{
    m_clock.start();
    connect(&m_desktop, &DesktopNotifications::shown, this, &Notifications::onShown);
    connect(&m_desktop, &DesktopNotifications::failed, this, &Notifications::onFailed);
    connect(&m_desktop, &DesktopNotifications::activated, this, &Notifications::onActivated);
    connect(&m_desktop, &DesktopNotifications::closed, this, &Notifications::onDesktopClosed);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Notifications::noteActive);
}

Notifications::~Notifications()
{
    for (auto &[key, entry] : m_entries)
        delete entry.line.data();
}

void Notifications::presentFor(QWebEngineProfile &profile)
{
    profile.setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> notification) { present(std::move(notification)); });
}

QString Notifications::siteOf(const QUrl &origin)
{
    // Named as the sites' questions name it, so that a look-alike name reads the same here.
    const Site site = Site::of(origin);
    return site.isValid() ? site.display() : origin.toDisplayString();
}

DesktopNotifications::Message Notifications::messageOf(const QWebEngineNotification &notification)
{
    DesktopNotifications::Message message;
    message.summary = cut(notification.title(), kMostTitle);
    message.body = siteOf(notification.origin());
    if (!notification.message().isEmpty())
        message.body += QLatin1Char('\n') + cut(notification.message(), kMostText);
    message.icon = notification.icon();
    return message;
}

QString Notifications::lineOf(const QWebEngineNotification &notification)
{
    QString line = QStringLiteral("Benachrichtigung von %1: %2")
                       .arg(siteOf(notification.origin()), cut(notification.title(), kMostTitle));
    if (!notification.message().isEmpty())
        line += QStringLiteral(" – ") + cut(notification.message(), kMostText);
    // One line: the page's line breaks become spaces.
    return line.simplified();
}

void Notifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    QWebEngineNotification *incoming = notification.get();
    const QUrl origin = incoming->origin();
    const QString site = origin.scheme() + QStringLiteral("://") + origin.host() + QLatin1Char(':')
        + QString::number(origin.port(-1));
    if (!m_rate.take(site, m_clock.nsecsElapsed() / 1e9)) {
        incoming->close(); // the page hears that it is gone
        return;
    }
    int key = 0;
    // A notification with the tag of one still shown takes its place.
    if (!incoming->tag().isEmpty()) {
        for (auto &[candidateKey, candidate] : m_entries) {
            if (candidate.notification->matches(incoming)) {
                key = candidateKey;
                break;
            }
        }
    }
    if (!key)
        key = m_nextKey++;
    Entry &entry = m_entries[key];
    if (entry.notification)
        entry.notification->disconnect(this);
    entry.notification = std::move(notification);
    connect(incoming, &QWebEngineNotification::closed, this, [this, key, incoming] {
        if (Entry *e = entryOf(key); e && e->notification.get() == incoming)
            closeFromHere(key); // the page's close event comes from here, as for a close on the desktop
    });
    entry.handle = m_desktop.show(messageOf(*incoming), entry.handle);
}

Notifications::Entry *Notifications::entryOf(int key)
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

int Notifications::keyOfHandle(int handle) const
{
    for (const auto &[key, entry] : m_entries) {
        if (handle && entry.handle == handle)
            return key;
    }
    return 0;
}

void Notifications::onShown(int handle)
{
    Entry *entry = entryOf(keyOfHandle(handle));
    if (!entry)
        return;
    dropLine(*entry); // a replacement that reached the desktop
    entry->notification->show();
}

void Notifications::onFailed(int handle)
{
    const int key = keyOfHandle(handle);
    if (Entry *entry = entryOf(key)) {
        entry->handle = 0;
        showLine(key);
    }
}

void Notifications::showLine(int key)
{
    Entry &entry = m_entries.at(key);
    QWebEngineNotification *notification = entry.notification.get();
    QWebEngineView *view = lineView(windowFor(notification->origin()), notification->origin());
    if (!view) {
        // No window left to show it in: the page hears that it closed.
        notification->close();
        dispose(key);
        return;
    }
    if (!entry.line || entry.line->parent() != view) {
        dropLine(entry);
        // One line per page: an earlier notification there gives way, and its page hears that it closed.
        std::vector<int> earlier;
        for (const auto &[otherKey, other] : m_entries) {
            if (otherKey != key && other.line && other.line->parent() == view)
                earlier.push_back(otherKey);
        }
        for (int otherKey : earlier)
            closeFromHere(otherKey);
        entry.line = new NotificationLine(view);
        connect(entry.line, &NotificationLine::clicked, this, [this, key] { activate(key); });
        connect(entry.line, &NotificationLine::closeClicked, this, [this, key] { closeFromHere(key); });
        // The window closed with its line: nothing is left that could show it.
        // The line is half gone when this runs: it is let go without being touched as a line.
        connect(entry.line, &QObject::destroyed, this, [this, key] {
            Entry *e = entryOf(key);
            if (!e)
                return;
            e->line.clear();
            if (!e->handle)
                closeFromHere(key);
        });
    }
    entry.line->setText(lineOf(*notification));
    notification->show();
}

void Notifications::dropLine(Entry &entry)
{
    if (!entry.line)
        return;
    entry.line->disconnect(this);
    entry.line->hide();
    entry.line->deleteLater();
    entry.line = nullptr;
}

void Notifications::activate(int key)
{
    if (Entry *entry = entryOf(key)) {
        bringToFront(entry->notification->origin());
        entry->notification->click();
    }
}

void Notifications::onActivated(int handle)
{
    activate(keyOfHandle(handle));
}

void Notifications::onDesktopClosed(int handle)
{
    const int key = keyOfHandle(handle);
    if (Entry *entry = entryOf(key)) {
        entry->handle = 0; // the desktop has nothing more of it
        closeFromHere(key);
    }
}

void Notifications::closeFromHere(int key)
{
    Entry *entry = entryOf(key);
    if (!entry)
        return;
    m_desktop.close(entry->handle);
    entry->handle = 0;
    entry->notification->close();
    dispose(key);
}

void Notifications::dispose(int key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    dropLine(it->second);
    QWebEngineNotification *notification = it->second.notification.release();
    notification->disconnect(this);
    notification->deleteLater();
    m_entries.erase(it);
}

void Notifications::noteActive(QWindow *window)
{
    if (!window)
        return;
    QWidget *active = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            active = top;
    }
    if (!active)
        return;
    std::erase_if(m_activeOrder, [active](const QPointer<QWidget> &w) { return !w || w == active; });
    m_activeOrder.emplace_back(active);
}

QWidget *Notifications::windowFor(const QUrl &origin) const
{
    QWidget *best = nullptr;
    int bestRank = -2;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !viewIn(top, origin))
            continue;
        int rank = -1;
        for (int i = 0; i < int(m_activeOrder.size()); ++i) {
            if (m_activeOrder[i] == top)
                rank = i;
        }
        if (rank > bestRank) {
            best = top;
            bestRank = rank;
        }
    }
    if (best)
        return best;
    if (QWidget *main = m_mainWindow ? m_mainWindow() : nullptr)
        return main;
    return QApplication::activeWindow();
}

QWebEngineView *Notifications::lineView(QWidget *window, const QUrl &origin) const
{
    if (QWebEngineView *view = viewIn(window, origin))
        return view;
    return window ? window->findChild<QWebEngineView *>() : nullptr;
}

QWebEngineView *Notifications::viewIn(QWidget *window, const QUrl &origin) const
{
    if (!window)
        return nullptr;
    const QList<QWebEngineView *> views = window->findChildren<QWebEngineView *>();
    for (QWebEngineView *view : views) {
        if (sameOrigin(view->url(), origin))
            return view;
    }
    return nullptr;
}

void Notifications::bringToFront(const QUrl &origin)
{
    QWidget *window = windowFor(origin);
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace zarvo
