#pragma once
// An HTTPS server on 127.0.0.1 for tests with the real engine, with a certificate made for the
// test alone by the openssl command. Every request's first line is recorded; each is answered
// with a page the test composes, and may ask the client for a certificate of its own.

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <functional>

namespace zarvo::test {

struct MadeCertificate
{
    QSslKey key;
    QSslCertificate certificate;
    QString error; // why openssl made none
};

// A key and a self-signed certificate for subject (its common name), valid for 127.0.0.1.
inline MadeCertificate makeCertificate(const QString &folder, const QString &subject)
{
    MadeCertificate made;
    const QString keyFile = folder + QLatin1Char('/') + subject + QStringLiteral(".key");
    const QString certFile = folder + QLatin1Char('/') + subject + QStringLiteral(".pem");
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + subject, QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        made.error = QStringLiteral("openssl could not make a certificate: ") + openssl.errorString() + QLatin1Char(' ')
            + QString::fromLocal8Bit(openssl.readAll());
        return made;
    }
    QFile keyIn(keyFile), certIn(certFile);
    if (!keyIn.open(QIODevice::ReadOnly) || !certIn.open(QIODevice::ReadOnly)) {
        made.error = QStringLiteral("the certificate openssl made cannot be read");
        return made;
    }
    made.key = QSslKey(keyIn.readAll(), QSsl::Rsa, QSsl::Pem);
    made.certificate = QSslCertificate(certIn.readAll(), QSsl::Pem);
    return made;
}

class HttpsServer : public QObject
{
public:
    // The HTML page that answers a request, composed once the connection is up.
    using Page = std::function<QByteArray(QSslSocket *connection)>;

    QStringList requests;
    QString error;

    // QueryPeer asks each client for a certificate of its own without requiring one.
    bool start(const MadeCertificate &made, QSslSocket::PeerVerifyMode clients, Page page)
    {
        m_page = std::move(page);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(made.certificate);
        config.setPrivateKey(made.key);
        config.setPeerVerifyMode(clients);
        m_server.setSslConfiguration(config);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
                serve(socket);
        });
        if (!m_server.listen(QHostAddress::LocalHost, 0)) {
            error = m_server.errorString();
            return false;
        }
        return true;
    }
    QString url(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

private:
    void serve(QSslSocket *socket)
    {
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            m_buffer[socket] += socket->readAll();
            const QByteArray &in = m_buffer[socket];
            if (!in.contains("\r\n\r\n"))
                return;
            requests << QString::fromLatin1(in.left(in.indexOf("\r\n")));
            const QByteArray body = m_page(socket);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
            m_buffer.remove(socket);
            socket->deleteLater();
        });
    }

    Page m_page;
    // The buffers outlive the server, whose sockets may still report their end while it goes.
    QHash<QSslSocket *, QByteArray> m_buffer;
    QSslServer m_server;
};

} // namespace zarvo::test
