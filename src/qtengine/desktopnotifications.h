#pragma once
// The desktop's notification service (org.freedesktop.Notifications on the session bus), asked
// only asynchronously and each call within a bounded time, so that a missing, busy or hung
// service never holds the program up. A notification is known by a handle of ours: the
// service's own number arrives later, may stay unknown, and stays the same when a
// notification replaces another.

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

class QDBusMessage;
class QDBusServiceWatcher;

namespace zarvo {

class DesktopNotifications final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit DesktopNotifications(QObject *parent = nullptr);
    ~DesktopNotifications() override;

    // The bus the service is asked on; by default the session bus, opened at the first
    // notification. A bus that is not connected has no service.
    void setBus(const QDBusConnection &bus);
    // How long a call may take before the service counts as missing.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    struct Message
    {
        QString summary;
        QString body; // plain text; marked up for a service that reads markup
        QImage icon;
    };
    // Shows message on the desktop and returns its handle. replaces, a handle still open, is
    // replaced in place; the answer is either shown(handle) or failed(handle), never both and
    // never synchronously.
    int show(const Message &message, int replaces = 0);
    // Takes a notification off the desktop. Its handle says nothing further.
    void close(int handle);

signals:
    void shown(int handle);
    // The service is not there or did not answer: the caller shows the message its own way.
    void failed(int handle);
    // The user chose the notification (its default action).
    void activated(int handle);
    // The notification went from the desktop without a close() of ours: the user closed it,
    // it expired, or the service ended.
    void closed(int handle);

private:
    struct Entry
    {
        uint id = 0;     // the service's number, 0 until it answered
        QString service; // the unique bus name of the service that showed it
        bool sending = false;
        bool closeWhenShown = false;
        std::optional<Message> waiting; // to be sent once the call under way has answered
    };

    QDBusConnection &bus();
    void askCapabilities();
    void send(int handle);
    void fail(int handle);
    Entry *entryFor(const QDBusMessage &signal, uint id, int *handle);
    void forgetService();
    Q_SLOT void onActionInvoked(uint id, const QString &action, const QDBusMessage &signal);
    Q_SLOT void onNotificationClosed(uint id, uint reason, const QDBusMessage &signal);

    std::optional<QDBusConnection> m_bus;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_nextHandle = 1;
    std::map<int, Entry> m_entries;
    std::optional<QStringList> m_capabilities; // unknown until the service told them
    bool m_askingCapabilities = false;
    std::vector<int> m_waitingForCapabilities;
    QDBusServiceWatcher *m_watcher = nullptr;
};

} // namespace zarvo
