#pragma once
// A small HTTP server on 127.0.0.1 for tests with the real engine. Each route answers with a
// status, a content type and a body; every request path is recorded.

#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace zarvo::test {

class HttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers = {};
        bool hold = false; // never answered: the page stays loading until the client gives up
        // Served slowly: chunkSize bytes every chunkIntervalMs (0: all at once).
        int chunkSize = 0;
        int chunkIntervalMs = 0;
        qint64 dropAfter = -1;     // the connection breaks after this many bytes of the body
        bool unknownLength = false; // no Content-Length: the end of the connection ends the body
    };

    // The open connections go first and quietly: closed later, with the server's members, they
    // would tell a server that is half gone.
    ~HttpServer() override
    {
        for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
            socket->disconnect();
            delete socket;
        }
    }

    HttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    void route(const QString &path, Response response) { m_routes.insert(path, std::move(response)); }
    void page(const QString &path, const QByteArray &html) { route(path, Response{200, "text/html; charset=utf-8", html}); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    quint16 port() const { return m_server.serverPort(); }
    QStringList requests;

signals:
    void requested(const QString &path);

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &buffer = m_buffers[socket];
            buffer += socket->readAll();
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
            const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
            m_buffers.remove(socket);
            requests.append(path);
            const QString routeKey = path.section(QLatin1Char('?'), 0, 0);
            Response response = m_routes.value(routeKey, Response{404, "text/html", "<html><title>Nicht da</title>404</html>"});
            if (response.hold) {
                emit requested(path);
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            head += "Content-Type: " + response.contentType + "\r\n";
            if (!response.unknownLength)
                head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            head += "Cache-Control: no-store\r\nConnection: close\r\n";
            for (const auto &h : response.headers)
                head += h.first + ": " + h.second + "\r\n";
            head += "\r\n";
            emit requested(path);
            if (response.chunkSize > 0 || response.dropAfter >= 0) {
                socket->write(head);
                stream(socket, response);
                return;
            }
            socket->write(head + response.body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }

    // Writes the body piece by piece from a timer that goes with the socket.
    void stream(QTcpSocket *socket, const Response &response)
    {
        auto *timer = new QTimer(socket);
        timer->setInterval(response.chunkIntervalMs);
        const int chunk = response.chunkSize > 0 ? response.chunkSize : int(response.body.size());
        auto sent = std::make_shared<qint64>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, response, chunk, sent] {
            if (socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            qint64 end = qMin<qint64>(*sent + chunk, response.body.size());
            if (response.dropAfter >= 0)
                end = qMin(end, response.dropAfter);
            socket->write(response.body.mid(*sent, end - *sent));
            *sent = end;
            if (response.dropAfter >= 0 && *sent >= response.dropAfter) {
                timer->stop();
                socket->flush();
                socket->abort(); // the connection breaks in the middle of the body
            } else if (*sent >= response.body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start();
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace zarvo::test
