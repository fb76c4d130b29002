// A site's notifications on the real engine: on the desktop through a notification service
// (a fake one on a private session bus that this test starts), and, where no service answers,
// as a line in the window that shows the site. The page hears of each: shown, clicked, closed.
// What the page writes stays text and is cut to length; a site that floods is held back.

#include "engine/permissionrequest.h"
#include "forms/forms.h"
#include "qtengine/enginecontext.h"
#include "qtengine/notifications.h"
#include "qtengine/qtwebengine.h"
#include "support/httpserver.h"
#include "support/pagescript.h"
#include "support/testmain.h"
#include "support/tooltip.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kFakeConnection = QStringLiteral("fake notification service");

// A session bus of the test's own: nothing reaches the user's, and nothing on it starts a
// notification service by itself.
class PrivateBus
{
public:
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            error = QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon)");
            return false;
        }
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir="
                     + m_folder.path().toUtf8()
                     + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(10000)) {
            error = m_daemon.errorString();
            return false;
        }
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        error = address.isEmpty() ? QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError())
                                  : QString();
        return !address.isEmpty();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    QString address;
    QString error;

private:
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/zarvo-bus-XXXXXX")}; // a bus address has no spaces
    QProcess m_daemon;
};

struct NotifyCall
{
    QString appName;
    uint replaces = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    uint id = 0; // the number given in answer
};

// The desktop's notification service as the test plays it: it records what it is asked and
// raises the signals a user's click or close would.
class FakeNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationService(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, kFakeConnection))
    {
        m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    }
    ~FakeNotificationService() override { QDBusConnection::disconnectFromBus(kFakeConnection); }

    bool own() { return m_bus.registerService(kService); }
    void disown() { m_bus.unregisterService(kService); }

    QList<NotifyCall> notifies;
    QList<uint> closes;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    bool answering = true; // a hung service takes the calls and never answers
    QList<uint> open;      // shown and not yet closed

    void click(uint id) { emitSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")}); }
    // 1 expired, 2 dismissed by the user, 3 closed through CloseNotification.
    void closeOnDesktop(uint id, uint reason)
    {
        open.removeAll(id);
        emitSignal(QStringLiteral("NotificationClosed"), {id, reason});
    }

public slots:
    QStringList GetCapabilities()
    {
        if (!answering)
            setDelayedReply(true);
        return capabilities;
    }

    uint Notify(const QString &appName, uint replaces, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        if (!answering) {
            setDelayedReply(true);
            return 0;
        }
        const uint id = replaces && open.contains(replaces) ? replaces : m_nextId++;
        if (!open.contains(id))
            open << id;
        notifies << NotifyCall{appName, replaces, appIcon, summary, body, actions, hints, timeout, id};
        return id;
    }

    void CloseNotification(uint id)
    {
        closes << id;
        if (open.contains(id))
            closeOnDesktop(id, 3);
    }

private:
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    uint m_nextId = 1;
};

// A window that shows one page of the real engine; the page may send notifications.
struct SiteWindow
{
    SiteWindow()
        : engine(test::engineContext(), &window)
    {
        window.resize(640, 400);
        engine.widget()->resize(640, 400);
        // Answered as a window answers the engine's requests: notifications allowed and kept.
        QObject::connect(&engine, &WebEngine::permissionRequested, &engine, [](PermissionRequest *request) {
            request->answer(request->feature() == SiteFeature::Notifications, true);
        });
        window.show();
    }
    // Opens address and waits until its page may send notifications.
    bool open(const QString &address)
    {
        QSignalSpy loaded(engine.page(), &QWebEnginePage::loadFinished);
        engine.Navigate(address);
        return zarvo::test::waitFor(
            [&] {
                return !loaded.isEmpty() && engine.page()->url() == QUrl(address)
                    && engine.page()->title() == QLatin1String("granted");
            },
            20000);
    }
    QString notify(const QString &title, const QString &options)
    {
        return runJs(engine.page(), QStringLiteral("notify('%1', %2)").arg(title, options));
    }
    // What the page heard, in order: "show:Titel", "click:Titel", "close:Titel".
    QString events() { return runJs(engine.page(), QStringLiteral("events.join(',')")); }
    NotificationLine *line() { return window.findChild<NotificationLine *>(); }

    QWidget window;
    QtWebEngine engine;
};

QByteArray pngIcon()
{
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray kNotifyPage =
    "<html><head><title>Seite</title></head><body>Benachrichtigungen<script>"
    "window.events = [];"
    "function notify(title, options) {"
    "  const n = new Notification(title, options);"
    "  n.onshow = () => events.push('show:' + title);"
    "  n.onclick = () => events.push('click:' + title);"
    "  n.onclose = () => events.push('close:' + title);"
    "  n.onerror = () => events.push('error:' + title);"
    "  window.last = n;"
    "  return 'sent';"
    "}"
    "Notification.requestPermission().then(p => { document.title = p; });"
    "</script></body></html>";

// text as a script's string.
QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)) + QStringLiteral("[0]");
}

} // namespace

class tst_notifications_engine : public QObject
{
    Q_OBJECT

    PrivateBus bus;
    HttpServer server;
    HttpServer otherServer; // another site: another port is another origin
    std::optional<FakeNotificationService> fake;

    Notifications &notifications() { return test::engineContext().notifications(); }
    QString site() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

    // The desktop notification the fake was last asked for, once it has been.
    std::optional<NotifyCall> waitForNotify(int count)
    {
        if (!zarvo::test::waitFor([&] { return fake->notifies.size() >= count; }, 20000))
            return std::nullopt;
        return fake->notifies.at(count - 1);
    }

public:
    tst_notifications_engine()
    {
        // Before anything of the program could open the session bus.
        if (QDBusConnection(QStringLiteral("qt_default_session_bus")).isConnected())
            qFatal("the session bus was opened before the test could put its own in its place");
        if (!bus.start())
            qFatal("no private session bus: %s", qPrintable(bus.error));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    }

private slots:
    void initTestCase()
    {
        server.page(QStringLiteral("/notify"), kNotifyPage);
        server.route(QStringLiteral("/icon.png"), HttpServer::Response{200, "image/png", pngIcon()});
        otherServer.page(QStringLiteral("/notify"), kNotifyPage);
    }

    void init()
    {
        fake.emplace(bus.address);
        QVERIFY(fake->own());
        notifications().desktop().setBus(QDBusConnection::sessionBus());
        notifications().desktop().setTimeout(DesktopNotifications::kDefaultTimeoutMs);
        notifications().rate() = SiteRate(); // every site has its whole allowance
    }

    void cleanup()
    {
        // What a test left on the desktop goes, so that no later tag replaces it.
        for (uint id : QList<uint>(fake->open))
            fake->closeOnDesktop(id, 1);
        QTRY_COMPARE_WITH_TIMEOUT(notifications().count(), 0, 10000);
        fake.reset();
    }

    // The desktop gets the program's name, the page's title as the summary, the site and the
    // page's text as the body, and a default action; the page hears that it is shown.
    void shownOnTheDesktop_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("icon");
        QTest::newRow("text") << "{body: 'Text', tag: 't'}" << false << "%1\nText" << false;
        QTest::newRow("no text") << "{}" << false << "%1" << false;
        QTest::newRow("a service that reads markup") << "{body: '<b>fett</b> & mehr'}" << true
                                                     << "%1\n&lt;b&gt;fett&lt;/b&gt; &amp; mehr" << false;
        QTest::newRow("a service that shows text as it is") << "{body: '<b>fett</b> & mehr'}" << false
                                                            << "%1\n<b>fett</b> & mehr" << false;
        QTest::newRow("icon") << "{body: 'Text', icon: '/icon.png'}" << false << "%1\nText" << true;
    }

    void shownOnTheDesktop()
    {
        QFETCH(QString, options);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        QFETCH(bool, icon);
        if (markup) {
            // A new service comes up; it reads markup.
            fake->disown();
            fake->capabilities << QStringLiteral("body-markup");
            QVERIFY(fake->own());
        }
        SiteWindow page;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        QCOMPARE(page.notify(QStringLiteral("Titel"), options), QStringLiteral("sent"));
        const std::optional<NotifyCall> call = waitForNotify(1);
        QVERIFY(call);
        QCOMPARE(call->appName, QStringLiteral("ZARVOBrowser mini"));
        QCOMPARE(call->summary, QStringLiteral("Titel"));
        QCOMPARE(call->body, body.arg(site()));
        QCOMPARE(call->replaces, 0u);
        QCOMPARE(call->actions.value(0), QStringLiteral("default"));
        QCOMPARE(call->hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("de.zarvo.zarvobrowser"));
        QCOMPARE(call->timeout, -1);
        QCOMPARE(call->hints.contains(QStringLiteral("image-data")), icon);
        if (icon) {
            const auto image = call->hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
            int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
            bool alpha = false;
            QByteArray pixels;
            image.beginStructure();
            image >> width >> height >> stride >> alpha >> bits >> channels >> pixels;
            image.endStructure();
            QCOMPARE(QSize(width, height), QSize(24, 16));
            QCOMPARE(pixels.size(), stride * height);
            QCOMPARE(channels, 4);
        }
        QTRY_COMPARE_WITH_TIMEOUT(page.events(), QStringLiteral("show:Titel"), 10000);
        QVERIFY(!page.line());
    }

    // A notification with the tag of one still shown replaces it on the desktop; another tag
    // makes one of its own. A close on the desktop then reaches the page of the replacement.
    void sameTagReplaces()
    {
        SiteWindow page;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        page.notify(QStringLiteral("Eins"), QStringLiteral("{body: 'a', tag: 't'}"));
        const std::optional<NotifyCall> first = waitForNotify(1);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(page.events().contains(QLatin1String("show:Eins")), 10000);
        page.notify(QStringLiteral("Zwei"), QStringLiteral("{body: 'b', tag: 't'}"));
        const std::optional<NotifyCall> second = waitForNotify(2);
        QVERIFY(second);
        QCOMPARE(second->replaces, first->id);
        QCOMPARE(second->summary, QStringLiteral("Zwei"));
        page.notify(QStringLiteral("Drei"), QStringLiteral("{body: 'c', tag: 'u'}"));
        const std::optional<NotifyCall> third = waitForNotify(3);
        QVERIFY(third);
        QCOMPARE(third->replaces, 0u);
        QVERIFY(third->id != first->id);

        fake->closeOnDesktop(first->id, 2);
        QTRY_VERIFY_WITH_TIMEOUT(page.events().contains(QLatin1String("close:Zwei")), 10000);
        QVERIFY(!page.events().contains(QLatin1String("close:Drei")));
        QVERIFY(!page.events().contains(QLatin1String("click:")));
    }

    // The default action brings the most recently active window that shows the site to the
    // front, whichever of the site's pages sent the notification, and the page hears the click.
    void clickBringsTheSitesWindowToFront_data()
    {
        QTest::addColumn<bool>("senderLast");
        QTest::newRow("the sender's window was active last") << true;
        QTest::newRow("another window of the site was active last") << false;
    }

    void clickBringsTheSitesWindowToFront()
    {
        QFETCH(bool, senderLast);
        SiteWindow sender;
        SiteWindow sibling;
        SiteWindow other;
        QVERIFY(sender.open(server.url(QStringLiteral("/notify"))));
        QVERIFY(sibling.open(server.url(QStringLiteral("/notify"))));
        QVERIFY(other.open(otherServer.url(QStringLiteral("/notify"))));
        for (QWidget *window : senderLast ? QList<QWidget *>{&sibling.window, &sender.window, &other.window}
                                          : QList<QWidget *>{&sender.window, &sibling.window, &other.window}) {
            window->activateWindow();
            QTRY_VERIFY(window->isActiveWindow());
        }
        sender.notify(QStringLiteral("Titel"), QStringLiteral("{body: 'Text', tag: 't'}"));
        const std::optional<NotifyCall> call = waitForNotify(1);
        QVERIFY(call);
        QTRY_COMPARE_WITH_TIMEOUT(sender.events(), QStringLiteral("show:Titel"), 10000);

        fake->click(call->id);
        QTRY_COMPARE_WITH_TIMEOUT(sender.events(), QStringLiteral("show:Titel,click:Titel"), 10000);
        QWidget *front = senderLast ? &sender.window : &sibling.window;
        QTRY_VERIFY(front->isActiveWindow());
        QCOMPARE(sibling.events(), QString());
        QCOMPARE(other.events(), QString());
    }

    // When no window shows the site any more, the program's main window (the oldest loaded)
    // comes to the front.
    void clickWithoutTheSiteRaisesTheMainWindow()
    {
        QPointer<Form> mainWindow = new Form(test::runtime());
        const auto unload = qScopeGuard([&] {
            if (mainWindow)
                mainWindow->Unload();
        });
        mainWindow->Load();
        mainWindow->resize(300, 200);
        mainWindow->show();
        SiteWindow page;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        page.notify(QStringLiteral("Titel"), QStringLiteral("{body: 'Text'}"));
        const std::optional<NotifyCall> call = waitForNotify(1);
        QVERIFY(call);
        QVERIFY(page.open(otherServer.url(QStringLiteral("/notify"))));
        QCOMPARE(notifications().count(), 1); // the engine keeps it when the page goes elsewhere
        page.window.activateWindow();
        QTRY_VERIFY(page.window.isActiveWindow());

        fake->click(call->id);
        QTRY_VERIFY(mainWindow->isActiveWindow());
    }

    // Closed on the desktop (expired, dismissed) or by the page: the other side hears of it,
    // and the page's close event comes once.
    void closed_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("dismissed on the desktop") << "desktop";
        QTest::newRow("closed by the page") << "page";
        QTest::newRow("the service ends") << "service";
    }

    void closed()
    {
        QFETCH(QString, by);
        SiteWindow page;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        page.notify(QStringLiteral("Titel"), QStringLiteral("{body: 'Text', tag: 't'}"));
        const std::optional<NotifyCall> call = waitForNotify(1);
        QVERIFY(call);
        QTRY_COMPARE_WITH_TIMEOUT(page.events(), QStringLiteral("show:Titel"), 10000);
        if (by == QLatin1String("desktop"))
            fake->closeOnDesktop(call->id, 2);
        else if (by == QLatin1String("page"))
            runJs(page.engine.page(), QStringLiteral("last.close()"));
        else
            fake->disown();
        QTRY_COMPARE_WITH_TIMEOUT(page.events(), QStringLiteral("show:Titel,close:Titel"), 10000);
        if (by == QLatin1String("page"))
            QTRY_COMPARE(fake->closes, QList<uint>{call->id});
        else
            QCOMPARE(fake->closes, QList<uint>());
        QCOMPARE(notifications().count(), 0);
    }

    // No service on the bus, no bus at all, a service that never answers: nothing waits, and
    // the window that shows the site shows the notification in a line at the foot of the page.
    // A click on it is the notification's click, its close button its close.
    void withoutAService_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("then");
        QTest::newRow("nobody owns the name, line clicked") << "unowned" << "click";
        QTest::newRow("nobody owns the name, line closed") << "unowned" << "close";
        QTest::newRow("nobody owns the name, closed by the page") << "unowned" << "page";
        QTest::newRow("no session bus, line clicked") << "nobus" << "click";
        QTest::newRow("a service that does not answer, line closed") << "hung" << "close";
    }

    void withoutAService()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, then);
        if (desktop == QLatin1String("unowned"))
            fake->disown();
        else if (desktop == QLatin1String("nobus"))
            notifications().desktop().setBus(
                QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/zarvo-bus"), QStringLiteral("no bus")));
        else {
            fake->answering = false;
            notifications().desktop().setTimeout(1000);
        }
        SiteWindow page;
        SiteWindow other;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        QVERIFY(other.open(otherServer.url(QStringLiteral("/notify"))));
        page.notify(QStringLiteral("Titel"), QStringLiteral("{body: 'Text\\nzweite Zeile', tag: 't'}"));
        QTRY_VERIFY_WITH_TIMEOUT(page.line(), 20000);
        QCOMPARE(page.line()->text(),
                 QStringLiteral("Benachrichtigung von %1: Titel – Text zweite Zeile").arg(site()));
        QVERIFY(page.line()->isVisible());
        QCOMPARE(page.line()->geometry().bottom(), page.engine.view()->height() - 1);
        QTRY_COMPARE_WITH_TIMEOUT(page.events(), QStringLiteral("show:Titel"), 10000);
        QVERIFY(!other.line());

        other.window.activateWindow();
        QTRY_VERIFY(other.window.isActiveWindow());
        if (then == QLatin1String("click")) {
            QTest::mouseClick(page.line()->findChild<QLabel *>(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(page.events(), QStringLiteral("show:Titel,click:Titel"), 10000);
            QTRY_VERIFY(page.window.isActiveWindow());
            QVERIFY(page.line());
            return;
        }
        if (then == QLatin1String("close"))
            page.line()->findChild<QToolButton *>()->click();
        else
            runJs(page.engine.page(), QStringLiteral("last.close()"));
        QTRY_COMPARE_WITH_TIMEOUT(page.events(), QStringLiteral("show:Titel,close:Titel"), 10000);
        QTRY_VERIFY(!page.line());
        if (desktop == QLatin1String("hung"))
            QCOMPARE(fake->notifies.size(), 0);
    }

    // What the page wrote is shown as text, on the desktop and on the line and in its tooltip
    // (Qt would read "<img src=...>" in a tooltip and load the file it names), and cut to
    // 200 and 1,000 characters; a character of two UTF-16 units is not split.
    void pageTextIsTextAndCut_data()
    {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownBody");
        const QString markup = QStringLiteral("x <img src=\"/nicht/da.png\"> &amp; <b>fett</b>");
        const QString ellipsis = QStringLiteral("…");
        const QString emoji = QStringLiteral("😀");
        for (bool line : {false, true}) {
            const char *where = line ? "line" : "desktop";
            QTest::addRow("markup, %s", where) << line << markup << markup << markup << markup;
            QTest::addRow("too long, %s", where)
                << line << QString(300, QLatin1Char('T')) << QString(1500, QLatin1Char('B'))
                << QString(199, QLatin1Char('T')) + ellipsis << QString(999, QLatin1Char('B')) + ellipsis;
            QTest::addRow("two-unit characters at the cut, %s", where)
                << line << emoji.repeated(150) << emoji.repeated(600) << emoji.repeated(99) + ellipsis
                << emoji.repeated(499) + ellipsis;
        }
        QTest::addRow("just as long as allowed, desktop")
            << false << QString(200, QLatin1Char('T')) << QString(1000, QLatin1Char('B'))
            << QString(200, QLatin1Char('T')) << QString(1000, QLatin1Char('B'));
    }

    void pageTextIsTextAndCut()
    {
        QFETCH(bool, line);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownBody);
        if (line)
            fake->disown();
        SiteWindow page;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        page.engine.page()->runJavaScript(QStringLiteral("notify(%1, {body: %2})").arg(jsString(title), jsString(body)));
        if (!line) {
            const std::optional<NotifyCall> call = waitForNotify(1);
            QVERIFY(call);
            QCOMPARE(call->summary, shownTitle);
            QCOMPARE(call->body, site() + QLatin1Char('\n') + shownBody);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(page.line(), 20000);
        const QString expected = QStringLiteral("Benachrichtigung von %1: %2 – %3").arg(site(), shownTitle, shownBody);
        QCOMPARE(page.line()->text(), expected);
        auto *label = page.line()->findChild<QLabel *>();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(shownAsToolTip(page.line()->toolTip()), expected);
    }

    // A site that sends a thousand notifications at once gets a few onto the desktop; the page
    // hears that the rest closed, and the program keeps none of them.
    void aFloodIsHeldBack()
    {
        SiteWindow page;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        QElapsedTimer sending;
        sending.start();
        page.engine.page()->runJavaScript(QStringLiteral("for (let i = 0; i < 1000; i++) notify('Flut ' + i, {});"));
        // Each is either shown or closed.
        QTRY_COMPARE_WITH_TIMEOUT(runJs(page.engine.page(), QStringLiteral("events.length")), QStringLiteral("1000"), 60000);
        const double seconds = sending.elapsed() / 1000.0;
        const qsizetype shown = fake->notifies.size();
        QVERIFY2(shown >= SiteRate::kBurst && shown <= SiteRate::kBurst + SiteRate::kPerSecond * seconds + 1,
                 qPrintable(QStringLiteral("%1 shown in %2 s").arg(shown).arg(seconds)));
        QCOMPARE(runJs(page.engine.page(), QStringLiteral("events.filter(e => e.startsWith('show:')).length")),
                 QString::number(shown));
        QCOMPARE(notifications().count(), shown);
    }

    // A few at once, then a few a second, for each site on its own.
    void siteRate_data()
    {
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QString>("sites"); // one letter for the site of each
        QTest::addColumn<QList<bool>>("taken");
        const bool T = true, F = false;
        QTest::newRow("five at once, then none") << QList<double>(7, 0.0) << "aaaaaaa" << QList<bool>{T, T, T, T, T, F, F};
        QTest::newRow("then three a second") << (QList<double>(5, 0.0) << 0.2 << 1 << 1 << 1 << 1) << "aaaaaaaaaa"
                                             << QList<bool>{T, T, T, T, T, F, T, T, T, F};
        QTest::newRow("five again after a quiet while") << (QList<double>(6, 0.0) << 10 << 10 << 10 << 10 << 10 << 10)
                                                        << "aaaaaaaaaaaa" << QList<bool>{T, T, T, T, T, F, T, T, T, T, T, F};
        QTest::newRow("another site counts on its own") << QList<double>(7, 0.0) << "aaaaaba"
                                                        << QList<bool>{T, T, T, T, T, T, F};
    }

    void siteRate()
    {
        QFETCH(QList<double>, times);
        QFETCH(QString, sites);
        QFETCH(QList<bool>, taken);
        SiteRate rate;
        QList<bool> got;
        for (qsizetype i = 0; i < times.size(); ++i)
            got << rate.take(sites.at(i), times.at(i));
        QCOMPARE(got, taken);
    }

    // A second notification without a service takes the line's place; the first one's page
    // hears that it closed. The same tag keeps the line and changes its text.
    void oneLinePerPage()
    {
        fake->disown();
        SiteWindow page;
        QVERIFY(page.open(server.url(QStringLiteral("/notify"))));
        page.notify(QStringLiteral("Eins"), QStringLiteral("{tag: 'a'}"));
        QTRY_VERIFY_WITH_TIMEOUT(page.line(), 20000);
        page.notify(QStringLiteral("Zwei"), QStringLiteral("{tag: 'a'}"));
        QTRY_COMPARE_WITH_TIMEOUT(page.line()->text(), QStringLiteral("Benachrichtigung von %1: Zwei").arg(site()), 10000);
        page.notify(QStringLiteral("Drei"), QStringLiteral("{tag: 'b'}"));
        QTRY_COMPARE_WITH_TIMEOUT(page.line()->text(), QStringLiteral("Benachrichtigung von %1: Drei").arg(site()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page.events().contains(QLatin1String("close:Zwei")), 10000);
        QCOMPARE(page.window.findChildren<NotificationLine *>().size(), 1);
        QVERIFY(!page.events().contains(QLatin1String("close:Drei")));
    }
};

ZARVO_TEST_MAIN(tst_notifications_engine)
#include "tst_notifications_engine.moc"
