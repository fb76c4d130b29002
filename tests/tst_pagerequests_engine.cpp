// A page's requests on the real engine that no window handles: each gets its answer, so
// nothing stays pending for the page's life; a server asking for a certificate of the user's
// gets the one chosen, or none.

#include "qtengine/enginecontext.h"
#include "qtengine/qtwebengine.h"
#include "support/httpserver.h"
#include "support/httpsserver.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testmain.h"

#include <QDesktopServices>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineClientCertificateStore>
#include <QWebEngineProfile>
#include <QScopeGuard>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineView>
#include <optional>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// Where the desktop would be asked to open an address of a scheme the engine does not know.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

} // namespace

class tst_pagerequests_engine : public QObject
{
    Q_OBJECT

    HttpServer server;
    std::optional<RecordingUi> ui;

private slots:
    void init() { ui.emplace(); }
    void cleanup() { ui.reset(); }

    void initTestCase()
    {
        server.page(QStringLiteral("/register"),
                    "<html><head><title>Laden</title></head><body>"
                    "<a id=l href='web+zarvo:probe' style='display:block;width:400px;height:200px'>Probe</a>"
                    "<script>"
                    "try { navigator.registerProtocolHandler('web+zarvo', location.origin + '/?%s');"
                    " document.title = 'ohne Fehler'; }"
                    "catch (e) { document.title = 'Fehler: ' + e.name; }"
                    "</script></body></html>");
    }

    // A page asks to handle an address scheme: the request is refused. The page sees no error;
    // a link of that scheme afterwards goes to the desktop, not to the page's address.
    void protocolHandlerIsRefused()
    {
        DesktopOpener desktop;
        QDesktopServices::setUrlHandler(QStringLiteral("web+zarvo"), &desktop, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("web+zarvo")); });
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        host.resize(800, 600);
        engine.widget()->resize(800, 600);
        host.show();
        QList<QUrl> requests;
        connect(engine.page(), &QWebEnginePage::registerProtocolHandlerRequested, this,
                [&](QWebEngineRegisterProtocolHandlerRequest request) {
                    QCOMPARE(request.scheme(), QStringLiteral("web+zarvo"));
                    requests << request.origin(); // the address template the page gave
                });
        engine.Navigate(server.url(QStringLiteral("/register")));
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 20000);
        QCOMPARE(requests.constFirst(), QUrl(server.url(QStringLiteral("/?%s"))));
        QTRY_COMPARE_WITH_TIMEOUT(engine.page()->title(), QStringLiteral("ohne Fehler"), 20000);

        QTRY_VERIFY_WITH_TIMEOUT(engine.view()->focusProxy(), 20000);
        const auto handled = [&] {
            return !desktop.opened.isEmpty() || !server.requests.filter(QStringLiteral("/?")).isEmpty();
        };
        // A page that has just loaded may not take a click yet. The page counts the presses it
        // gets, so a click is repeated only when the page never saw it, never doubled.
        runJs(engine.page(), QStringLiteral("window.presses = 0;"
                                            "document.addEventListener('mousedown', () => ++window.presses, true); 1"));
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTest::mouseClick(engine.view()->focusProxy(), Qt::LeftButton, {}, QPoint(60, 60));
            if (zarvo::test::waitFor([&] { return handled() || runJs(engine.page(), QStringLiteral("window.presses")) != QLatin1String("0"); },
                                5000))
                break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(handled(), 20000);
        QCOMPARE(server.requests.filter(QStringLiteral("/?")), QStringList());
        QCOMPARE(desktop.opened, QStringList(QStringLiteral("web+zarvo:probe")));
        QCOMPARE(ui->events, QStringList());
    }

    // A server that asks for a certificate of the user's offers the chooser the one in the
    // profile's store; it gets the one chosen, or none.
    void clientCertificate_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("title");
        QTest::newRow("chosen") << true << QStringLiteral("Client: Erika Mustermann");
        QTest::newRow("Kein Zertifikat") << false << QStringLiteral("Client: keins");
    }

    void clientCertificate()
    {
        QFETCH(bool, choose);
        QFETCH(QString, title);
        if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("TLS and the openssl command are needed to make certificates");
        QTemporaryDir folder;
        const MadeCertificate server = makeCertificate(folder.path(), QStringLiteral("127.0.0.1"));
        const MadeCertificate client = makeCertificate(folder.path(), QStringLiteral("Erika Mustermann"));
        QVERIFY2(server.error.isEmpty() && client.error.isEmpty(), qPrintable(server.error + client.error));
        QWebEngineClientCertificateStore *store = test::engineContext().profile()->clientCertificateStore();
        store->add(client.certificate, client.key);
        const auto forget = qScopeGuard([store] { store->clear(); });
        // The page is titled after the certificate the server got.
        HttpsServer https;
        QVERIFY2(https.start(server, QSslSocket::QueryPeer,
                             [](QSslSocket *connection) {
                                 const QStringList names = connection->peerCertificate().subjectInfo(QSslCertificate::CommonName);
                                 return "<html><head><title>Client: "
                                     + (names.isEmpty() ? QByteArray("keins") : names.first().toUtf8())
                                     + "</title></head><body>Konto</body></html>";
                             }),
                 qPrintable(https.error));

        ui->certificateAnswer = true; // the server's own certificate is one the engine does not know
        if (choose)
            ui->clientCertificateAnswer = 0;
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        engine.Navigate(https.url(QStringLiteral("/konto")));
        QTRY_COMPARE_WITH_TIMEOUT(engine.page()->title(), title, 20000);
        QCOMPARE(ui->events.filter(QStringLiteral("clientcertificate:")),
                 QStringList(QStringLiteral("clientcertificate:127.0.0.1:Erika Mustermann")));
    }
};

ZARVO_TEST_MAIN(tst_pagerequests_engine)
#include "tst_pagerequests_engine.moc"
