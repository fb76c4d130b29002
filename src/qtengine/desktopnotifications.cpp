/*
 * Shows notifications through the org.freedesktop.Notifications D-Bus service without blocking on
 * its answers. show() hands out a handle of the program's own and stores the message in an entry;
 * once the service's capabilities are known, send() issues Notify, and the reply brings the
 * service's id. While an entry's sending flag is set, show() only leaves the newest message in
 * waiting and close() only sets closeWhenShown; the reply handlers act on both later. Signals from
 * the service are matched back to a handle by id and sender.
 */
#include "desktopnotifications.h"

#include "core/appinfo.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

namespace {

// The pixels of an icon as the notification service reads them (its "image-data" hint).
struct ImageData
{
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray pixels;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ImageData &image)
{
    argument.beginStructure();
    // The order of the fields makes up the D-Bus signature (iiibiiay), so it must stay the same
    // here and in the reading operator.
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ImageData &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample
        >> image.channels >> image.pixels;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ImageData)

namespace zarvo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
constexpr int kLargestIcon = 128; // pixels on the longer side; the service scales it anyway

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Icons are only ever scaled down: 256x64 becomes 128x32, with a row stride of 128 * 4 = 512 and
// 512 * 32 = 16384 bytes of pixels. RGBA8888 matches ImageData's defaults of 8 bits, 4 channels
// and alpha. The pixels are copied, because the local image ends with the function.
QVariant imageHint(const QImage &icon)
{
    QImage image = icon;
    if (image.width() > kLargestIcon || image.height() > kLargestIcon)
        image = image.scaled(kLargestIcon, kLargestIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGBA8888);
    ImageData data;
    data.width = image.width();
    data.height = image.height();
    data.rowStride = int(image.bytesPerLine());
    data.pixels = QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    return QVariant::fromValue(data);
}

} // namespace

DesktopNotifications::DesktopNotifications(QObject *parent)
    : QObject(parent)
{
    // Qt can marshal the image hint only for a registered type, so this comes before any send().
    qDBusRegisterMetaType<ImageData>();
}

DesktopNotifications::~DesktopNotifications()
{
    // What the program showed goes with it: nothing is left that could answer a click.
    for (const auto &[handle, entry] : m_entries) {
        if (entry.id && m_bus && m_bus->isConnected()) {
            QDBusMessage message = call(QStringLiteral("CloseNotification"));
            message << entry.id;
            // Sent without a reply watcher, as the object that would handle the answer is going
            // away.
            m_bus->send(message);
        }
    }
}

void DesktopNotifications::setBus(const QDBusConnection &bus)
{
    // The old connection is let go first, or its signals would still reach the slots. The
    // capabilities were those of the service on the old bus, so they are dropped and asked for
    // again.
    if (m_bus) {
        m_bus->disconnect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                          SLOT(onActionInvoked(uint, QString, QDBusMessage)));
        m_bus->disconnect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                          SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
    }
    delete m_watcher;
    m_watcher = nullptr;
    m_capabilities.reset();
    m_bus = bus;
    if (!m_bus->isConnected())
        return;
    // Signals from any sender: asking the bus who owns the name would be a call that waits. Each
    // signal is checked against the service that showed the notification.
    m_bus->connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    m_bus->connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(kService, *m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopNotifications::forgetService);
}

QDBusConnection &DesktopNotifications::bus()
{
    if (!m_bus)
        setBus(QDBusConnection::sessionBus());
    return *m_bus;
}

int DesktopNotifications::show(const Message &message, int replaces)
{
    int handle = replaces;
    // A handle that is unknown or already closed is not revived; the message gets a new one.
    if (!replaces || !m_entries.count(replaces))
        handle = m_nextHandle++;
    Entry &entry = m_entries[handle];
    entry.waiting = message;
    // A new message takes back a close() that was still waiting for the reply.
    entry.closeWhenShown = false;
    if (!bus().isConnected()) {
        fail(handle);
        return handle;
    }
    if (entry.sending)
        return handle; // goes out when the call under way has answered
    // Set even while only the capabilities are awaited, so that a second show() for this handle
    // does not queue it twice.
    entry.sending = true;
    if (m_capabilities) {
        send(handle);
    } else {
        m_waitingForCapabilities.push_back(handle);
        askCapabilities();
    }
    return handle;
}

void DesktopNotifications::askCapabilities()
{
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call(QStringLiteral("GetCapabilities")), m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_askingCapabilities = false;
        const QDBusMessage reply = watcher->reply();
        const bool answered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
        // After an error m_capabilities stays as it was, the waiting handles fail, and a later
        // show() can ask again.
        if (answered)
            m_capabilities = reply.arguments().constFirst().toStringList();
        const std::vector<int> waiting = std::exchange(m_waitingForCapabilities, {});
        for (int handle : waiting) {
            const auto it = m_entries.find(handle);
            if (it == m_entries.end())
                continue;
            if (it->second.closeWhenShown) {
                m_entries.erase(it);
                continue;
            }
            if (answered)
                send(handle);
            else
                fail(handle);
        }
    });
}

// Needs a message in entry.waiting and empties it, so that a message found there after the reply
// is known to be a newer one. An entry id of 0 asks the service for a new notification; any other
// id replaces the one shown.
void DesktopNotifications::send(int handle)
{
    Entry &entry = m_entries.at(handle);
    const Message message = *entry.waiting;
    entry.waiting.reset();
    entry.sending = true;
    const bool markup = m_capabilities && m_capabilities->contains(QStringLiteral("body-markup"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    if (!message.icon.isNull())
        hints.insert(QStringLiteral("image-data"), imageHint(message.icon));
    QDBusMessage notify = call(QStringLiteral("Notify"));
    // A service that reads markup gets the body escaped, so that "a < b" stays plain text; one
    // that does not would show the escapes literally. The actions are pairs of key and label, and
    // the final -1 leaves the display time to the service.
    notify << appinfo::title() << entry.id << QGuiApplication::desktopFileName() << message.summary
           << (markup ? message.body.toHtmlEscaped() : message.body)
           << QStringList{kDefaultAction, QStringLiteral("Anzeigen")} << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(notify, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, handle] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        const auto it = m_entries.find(handle);
        if (it == m_entries.end())
            return;
        Entry &entry = it->second;
        // Cleared first, because close() below would otherwise only set closeWhenShown again and
        // leave the notification on screen.
        entry.sending = false;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            if (entry.id) { // the one it was to replace may still be there
                QDBusMessage close = call(QStringLiteral("CloseNotification"));
                close << entry.id;
                bus().send(close);
            }
            fail(handle);
            return;
        }
        entry.id = reply.arguments().constFirst().toUInt();
        entry.service = reply.service();
        if (entry.closeWhenShown) {
            close(handle);
            return;
        }
        if (entry.waiting) {
            send(handle); // replaced while the call was under way
            return;
        }
        emit shown(handle);
    });
}

// Emits no closed() itself: the entry is gone by the time the service's signal arrives, so
// onNotificationClosed() finds nothing to report.
void DesktopNotifications::close(int handle)
{
    const auto it = m_entries.find(handle);
    if (it == m_entries.end())
        return;
    Entry &entry = it->second;
    if (entry.sending) {
        entry.closeWhenShown = true;
        entry.waiting.reset();
        return;
    }
    if (entry.id && bus().isConnected()) {
        QDBusMessage message = call(QStringLiteral("CloseNotification"));
        message << entry.id;
        // The answer says nothing the program needs: the service confirms with NotificationClosed.
        bus().asyncCall(message, m_timeoutMs);
    }
    m_entries.erase(it);
}

void DesktopNotifications::fail(int handle)
{
    m_entries.erase(handle);
    // Queued, so that show() has returned the handle before its failure is reported.
    QMetaObject::invokeMethod(this, [this, handle] { emit failed(handle); }, Qt::QueuedConnection);
}

// The service gives out the ids, so two services may use the same number; the sender's bus name
// tells them apart. The returned pointer is valid only until its entry is erased, and *handle
// stays untouched when nothing matches.
DesktopNotifications::Entry *DesktopNotifications::entryFor(const QDBusMessage &signal, uint id, int *handle)
{
    for (auto &[key, entry] : m_entries) {
        if (entry.id == id && entry.service == signal.service()) {
            *handle = key;
            return &entry;
        }
    }
    return nullptr;
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action, const QDBusMessage &signal)
{
    int handle = 0;
    if (action == kDefaultAction && entryFor(signal, id, &handle))
        emit activated(handle);
}

void DesktopNotifications::onNotificationClosed(uint id, uint reason, const QDBusMessage &signal)
{
    Q_UNUSED(reason); // expired, dismissed or closed: the page learns the same for each
    int handle = 0;
    Entry *entry = entryFor(signal, id, &handle);
    if (!entry)
        return;
    if (entry->sending) {
        // A replacement is under way: it comes up as a notification of its own.
        entry->id = 0;
        return;
    }
    // Erased before the signal goes out, so a slot that calls show() with this handle gets a new
    // one.
    m_entries.erase(handle);
    emit closed(handle);
}

void DesktopNotifications::forgetService()
{
    // A service that ended took its notifications along; a new one may read other markup.
    m_capabilities.reset();
    // The handles are collected first, since erasing inside the loop would invalidate its
    // iterator, and a slot on closed() may change m_entries. Entries with a call under way are
    // left to their reply handler.
    std::vector<int> gone;
    for (const auto &[handle, entry] : m_entries) {
        if (entry.id && !entry.sending)
            gone.push_back(handle);
    }
    for (int handle : gone) {
        m_entries.erase(handle);
        emit closed(handle);
    }
}

} // namespace zarvo
