#pragma once
// A site's notifications, as the profile's notification presenter: shown on the desktop through
// its notification service, named after the program and the site; where the desktop has none,
// as a line at the foot of the window that shows the site. The page learns what becomes of
// each: shown, clicked (its window comes to the front), closed. What the page wrote is text,
// never markup, and is cut to a sensible length; a site that sends too many too fast has the
// rest closed at once.

#include "desktopnotifications.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QWebEngineNotification;
class QWebEngineProfile;
class QWebEngineView;
class QWindow;

namespace zarvo {

// The line at the foot of a page that shows a notification when the desktop cannot.
class NotificationLine final : public QFrame
{
    Q_OBJECT
public:
    explicit NotificationLine(QWebEngineView *view);

    void setText(const QString &text);
    QString text() const;

signals:
    void clicked();
    void closeClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QLabel *m_text;
};

// How many notifications a site may send: a few at once, then a few a second. What comes
// faster is dropped, so that no site floods the desktop.
class SiteRate
{
public:
    static constexpr int kBurst = 5;
    static constexpr double kPerSecond = 3;

    // Whether site may send one more at now (seconds on a steady clock); if so, it is counted.
    bool take(const QString &site, double now);

private:
    struct Allowance
    {
        double left; // notifications the site may still send at once
        double at;   // when left was counted
    };
    std::map<QString, Allowance> m_sites;
};

class Notifications final : public QObject
{
    Q_OBJECT
public:
    Notifications();
    ~Notifications() override;

    // Presents profile's notifications from now on. The presenter must outlive the profile.
    void presentFor(QWebEngineProfile &profile);
    void present(std::unique_ptr<QWebEngineNotification> notification);

    DesktopNotifications &desktop() { return m_desktop; }
    SiteRate &rate() { return m_rate; }
    // Notifications shown and not yet closed.
    int count() const { return int(m_entries.size()); }

    // The longest title and text of a notification shown, in characters; the page's are cut.
    static constexpr int kMostTitle = 200;
    static constexpr int kMostText = 1000;

    // The site a notification names: "127.0.0.1:8080", "www.example.org".
    static QString siteOf(const QUrl &origin);
    // The summary and body the desktop gets.
    static DesktopNotifications::Message messageOf(const QWebEngineNotification &notification);
    // The line the window shows when the desktop has no notification service.
    static QString lineOf(const QWebEngineNotification &notification);

    // The window a notification of origin belongs to: the most recently active window that
    // shows the site, else the program's main window (the oldest one loaded).
    QWidget *windowFor(const QUrl &origin) const;
    // Where the program's main window is found; the program's owner tells.
    void setMainWindow(std::function<QWidget *()> mainWindow) { m_mainWindow = std::move(mainWindow); }

private:
    struct Entry
    {
        std::unique_ptr<QWebEngineNotification> notification;
        int handle = 0; // on the desktop, or 0 when it is not there
        QPointer<NotificationLine> line;
    };

    Entry *entryOf(int key);
    int keyOfHandle(int handle) const;
    void onShown(int handle);
    void onFailed(int handle);
    void onActivated(int handle);
    void onDesktopClosed(int handle);
    void showLine(int key);
    void dropLine(Entry &entry);
    // The user chose the notification: its window comes to the front, the page hears of it.
    void activate(int key);
    // Takes the notification away wherever it is shown and tells the page that it closed.
    void closeFromHere(int key);
    void bringToFront(const QUrl &origin);
    // Ends an entry whose page has been told all it needs; the notification may be inside one
    // of its own signals, so it goes from the event loop.
    void dispose(int key);
    void noteActive(QWindow *window);
    // The view in window that shows origin; for the line, else the window's first view.
    QWebEngineView *viewIn(QWidget *window, const QUrl &origin) const;
    QWebEngineView *lineView(QWidget *window, const QUrl &origin) const;

    DesktopNotifications m_desktop;
    SiteRate m_rate;
    QElapsedTimer m_clock;
    std::map<int, Entry> m_entries; // by a key of ours, in the order they came
    int m_nextKey = 1;
    std::vector<QPointer<QWidget>> m_activeOrder; // windows, the most recently active last
    std::function<QWidget *()> m_mainWindow;
};

} // namespace zarvo
