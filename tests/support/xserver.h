#pragma once
// An X server of the test's own (Xvfb) on a display that the server picks itself, started and
// waited for until it takes connections. An X server resets when its last client leaves, and
// a client that connects while it resets is turned away ("could not connect to display"): the
// server runs with -noreset, and a connection of the test's stays open until the server stops.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <xcb/xcb.h>

namespace zarvo::test {

class XServer
{
public:
    XServer() = default;
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    ~XServer() { stop(); }

    // Starts Xvfb and waits until it has named its display and a client can connect to it.
    // Returns false and says why (with what Xvfb said) when it could not.
    bool start(int timeoutMs = 60000)
    {
        // -displayfd picks a free display and names it once the server takes connections.
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        const QDeadlineTimer deadline(timeoutMs);
        if (!m_server.waitForStarted(int(qMax<qint64>(1, deadline.remainingTime()))))
            return failed(QStringLiteral("Xvfb did not start: ") + m_server.errorString());
        QByteArray number;
        while (!number.contains('\n') && m_server.state() == QProcess::Running && !deadline.hasExpired()) {
            waitForOutput(deadline);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return failed(QStringLiteral("Xvfb gave no display"));
        m_number = QString::fromLatin1(number.trimmed());

        // A fresh server now and then turns its first client away although it has named its
        // display; ask again until it takes one.
        for (;;) {
            m_connection = xcb_connect(display().toLatin1().constData(), nullptr);
            if (!xcb_connection_has_error(m_connection))
                return true;
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            if (deadline.hasExpired() || m_server.state() != QProcess::Running)
                return failed(QStringLiteral("cannot connect to the X server on ") + display());
            waitForOutput(QDeadlineTimer(qMin<qint64>(50, deadline.remainingTime())));
        }
    }

    // Closes the test's connection and ends the server.
    void stop()
    {
        closeConnection();
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(10000);
        }
    }

    void closeConnection()
    {
        if (m_connection) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }

    // ":<number>"
    QString display() const { return QLatin1Char(':') + m_number; }
    QString number() const { return m_number; }
    QString whyNot() const { return m_why; }
    // The test's own connection, open from start() to stop().
    xcb_connection_t *connection() const { return m_connection; }
    // What the server has written to its error output so far.
    QByteArray said()
    {
        m_said += m_server.readAllStandardError();
        return m_said;
    }

private:
    // Waits for the server to write, handling the test's own events meanwhile where there is
    // an application (its HTTP server, say, goes on answering).
    void waitForOutput(const QDeadlineTimer &deadline)
    {
        const qint64 slice = QCoreApplication::instance() ? 20 : 1000;
        m_server.waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), slice)));
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }

    bool failed(const QString &why)
    {
        m_why = why + QStringLiteral("; Xvfb said: ") + QString::fromLocal8Bit(said());
        stop();
        return false;
    }

    QProcess m_server;
    xcb_connection_t *m_connection = nullptr;
    QString m_number;
    QString m_why;
    QByteArray m_said;
};

} // namespace zarvo::test
