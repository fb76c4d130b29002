/*
 * Tracks one download: progress() stores the counts from which speed() and secondsLeft() are
 * computed, and a single-shot timer fails the download when no new bytes arrive in time. The
 * transfer itself is the subclass's, reached through cancelTransfer().
 */
#include "downloads.h"

#include <QFile>
#include <QFileInfo>

namespace zarvo {

Download::Download(const QString &path, int stallTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_stall(new QTimer(this))
{
    m_clock.start();
    m_stall->setSingleShot(true);
    m_stall->setInterval(stallTimeoutMs);
    connect(m_stall, &QTimer::timeout, this, [this] {
        if (m_state != State::Running)
            return;
        cancelTransfer();
        end(State::Failed, QStringLiteral("Die Verbindung wurde unterbrochen"));
    });
    m_stall->start();
}

QString Download::fileName() const
{
    return QFileInfo(m_path).fileName();
}

QString Download::partialPath(const QString &path)
{
    return path + QStringLiteral(".download"); // the engine's own name for it
}

double Download::speed() const
{
    const qint64 ms = m_clock.elapsed();
    return ms > 0 && m_received > 0 ? double(m_received) * 1000.0 / double(ms) : 0.0;
}

qint64 Download::secondsLeft() const
{
    const double bytesPerSecond = speed();
    if (m_total < 0 || bytesPerSecond <= 0.0)
        return -1;
    // Adding 0.5 rounds to the nearest second: 750 bytes left at 100 per second give 7.5, returned
    // as 8. qMax keeps the result from going negative when more arrives than was announced.
    return qint64(double(qMax<qint64>(0, m_total - m_received)) / bytesPerSecond + 0.5);
}

// Only asks the subclass to stop; the state itself changes in end().
void Download::cancel()
{
    if (m_state == State::Running)
        cancelTransfer();
}

void Download::progress(qint64 received, qint64 total)
{
    if (received == m_received && total == m_total)
        return;
    // Only new bytes restart the stall timer; a changed total alone does not.
    if (received != m_received)
        m_stall->start();
    m_received = received;
    m_total = total > 0 ? total : -1;
    emit changed();
}

void Download::end(State state, const QString &reason)
{
    // The engine keeps a broken partial file for a resume that this program does not offer.
    if (state != State::Finished)
        QFile::remove(partialPath(m_path));
    m_stall->stop();
    m_state = state;
    m_failure = reason;
    emit changed();
}

} // namespace zarvo
