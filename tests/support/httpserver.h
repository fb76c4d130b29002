#pragma once
// A small HTTP server on 127.0.0.1 for tests with the real engine. Each route answers with a
// status, a content type and a body; every request path is recorded.

#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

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
    };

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
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            head += "Cache-Control: no-store\r\nConnection: close\r\n";
            for (const auto &h : response.headers)
                head += h.first + ": " + h.second + "\r\n";
            head += "\r\n";
            socket->write(head + response.body);
            socket->disconnectFromHost();
            emit requested(path);
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace zarvo::test
