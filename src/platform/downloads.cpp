/*
 * Carries out downloads through the web engine and keeps their progress, outcome and German
 * failure text. startDownload names the target, wraps the request in an EngineDownload, accepts it
 * and hands the object to the registered handler. The request's signals then run update, which
 * feeds the counts to progress and closes the download through end. A timer in the base class
 * fails a download that receives no new bytes for the set time. Once the state is no longer
 * Running, update, cancel and the timer do nothing more.
 */
#include "downloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>

namespace zarvo {
namespace {

int &stallTimeoutMs()
{
    static int ms = 60000;
    return ms;
}

DownloadStartedHandler &startedHandler()
{
    static DownloadStartedHandler handler;
    return handler;
}

QString interruptText(QWebEngineDownloadRequest *request)
{
    using R = QWebEngineDownloadRequest;
    switch (request->interruptReason()) {
    case R::FileAccessDenied:
        return QStringLiteral("Zugriff verweigert");
    case R::FileNoSpace:
    case R::FileTooLarge:
        return QStringLiteral("Der Datenträger ist voll");
    case R::FileNameTooLong:
        return QStringLiteral("Der Dateiname ist zu lang");
    case R::FileVirusInfected:
    case R::FileBlocked:
    case R::FileSecurityCheckFailed:
        return QStringLiteral("Die Datei wurde gesperrt");
    case R::FileFailed:
    case R::FileTransientError:
        return QStringLiteral("Die Datei konnte nicht geschrieben werden");
    case R::FileTooShort:
    case R::FileHashMismatch:
        return QStringLiteral("Die Datei ist unvollständig");
    case R::NetworkFailed:
        return QStringLiteral("Netzwerkfehler");
    case R::NetworkTimeout:
        return QStringLiteral("Zeitüberschreitung im Netzwerk");
    case R::NetworkDisconnected:
        return QStringLiteral("Die Verbindung wurde getrennt");
    case R::NetworkServerDown:
        return QStringLiteral("Der Server ist nicht erreichbar");
    case R::NetworkInvalidRequest:
        return QStringLiteral("Ungültige Anfrage");
    case R::ServerFailed:
        return QStringLiteral("Fehler auf dem Server");
    case R::ServerBadContent:
        return QStringLiteral("Der Server hat die Datei nicht");
    case R::ServerUnauthorized:
    case R::ServerForbidden:
        return QStringLiteral("Der Server verweigert den Zugriff");
    case R::ServerCertProblem:
        return QStringLiteral("Das Zertifikat des Servers ist ungültig");
    case R::ServerUnreachable:
        return QStringLiteral("Der Server ist nicht erreichbar");
    // Reasons without a text above get the engine's own wording, or a general text when that is
    // empty.
    default:
        break;
    }
    const QString engineText = request->interruptReasonString();
    return engineText.isEmpty() ? QStringLiteral("Unbekannter Fehler") : engineText;
}

// A download the engine carries out; it lives as long as the engine's request.
class EngineDownload final : public Download
{
public:
    EngineDownload(QWebEngineDownloadRequest *request, const QString &path)
        : Download(path, request)
        , m_request(request)
    {
        // One slot serves all three signals: it reads everything afresh from the request, so the
        // order in which they arrive does not matter.
        connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &EngineDownload::update);
        connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &EngineDownload::update);
        connect(request, &QWebEngineDownloadRequest::stateChanged, this, &EngineDownload::update);
    }

private:
    void update()
    {
        if (state() != State::Running)
            return;
        // The counts go first, so that listeners told of the end already see the final numbers.
        progress(m_request->receivedBytes(), m_request->totalBytes());
        switch (m_request->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted:
            end(State::Finished);
            break;
        case QWebEngineDownloadRequest::DownloadCancelled:
            end(State::Cancelled);
            break;
        case QWebEngineDownloadRequest::DownloadInterrupted:
            end(State::Failed, interruptText(m_request));
            break;
        default:
            break;
        }
    }

    void cancelTransfer() override
    {
        // The pointer clears itself when the request is destroyed, so a late cancel does nothing.
        if (m_request)
            m_request->cancel();
    }

    QPointer<QWebEngineDownloadRequest> m_request;
};

} // namespace

Download::Download(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_stall(new QTimer(this))
{
    m_clock.start();
    m_stall->setSingleShot(true);
    m_stall->setInterval(stallTimeoutMs());
    connect(m_stall, &QTimer::timeout, this, [this] {
        if (m_state != State::Running)
            return;
        // Should the cancel report back at once, update ends the download as Cancelled; the call
        // after it then sets Failed with its reason, so the stall is what stays recorded.
        cancelTransfer();
        end(State::Failed, QStringLiteral("Die Verbindung wurde unterbrochen"));
    });
    m_stall->start();
}

void Download::setStallTimeout(int ms)
{
    // Applies to downloads made from now on; a running one copied its interval when it was
    // constructed.
    stallTimeoutMs() = ms;
}

QString Download::fileName() const
{
    return QFileInfo(m_path).fileName();
}

QString Download::directory() const
{
    return QFileInfo(m_path).absolutePath();
}

QString Download::partialPath(const QString &path)
{
    return path + QStringLiteral(".download"); // the engine's own name for it
}

double Download::speed() const
{
    const qint64 ms = m_clock.elapsed();
    // The average since construction, not the current rate: 400000 bytes after 2000 ms give 200000
    // bytes per second.
    return ms > 0 && m_received > 0 ? double(m_received) * 1000.0 / double(ms) : 0.0;
}

qint64 Download::secondsLeft() const
{
    const double bytesPerSecond = speed();
    if (m_total < 0 || bytesPerSecond <= 0.0)
        return -1;
    // With 600000 bytes left at 200000 per second this gives 3; adding 0.5 rounds to the nearest
    // second. The result is -1 while the total or the speed is unknown.
    return qint64(double(qMax<qint64>(0, m_total - m_received)) / bytesPerSecond + 0.5);
}

void Download::cancel()
{
    // This only asks for the stop; the state changes when the engine reports it through update.
    if (m_state == State::Running)
        cancelTransfer();
}

void Download::progress(qint64 received, qint64 total)
{
    if (received == m_received && total == m_total)
        return;
    // Only new bytes restart the stall timer; a corrected total is no sign that data still flows.
    if (received != m_received)
        m_stall->start();
    m_received = received;
    // A total of zero or less is kept as -1, which secondsLeft takes as unknown.
    m_total = total > 0 ? total : -1;
    emit changed();
}

void Download::end(State state, const QString &reason)
{
    // The engine keeps a broken partial file for a resume that this program does not offer.
    if (state != State::Finished)
        QFile::remove(partialPath(m_path));
    // Timer, state and reason are settled before the signal, so a listener reads the final values.
    m_stall->stop();
    m_state = state;
    m_failure = reason;
    emit changed();
}

void setDownloadStartedHandler(DownloadStartedHandler handler)
{
    startedHandler() = std::move(handler);
}

void startDownload(QWebEngineDownloadRequest *request, const QString &target)
{
    const QFileInfo info(target);
    const QString path = info.absoluteFilePath();
    // A partial file left by an earlier run would make the engine pick another name.
    QFile::remove(Download::partialPath(path));
    // Directory and name must be set before accept, since the engine ignores changes after it.
    request->setDownloadDirectory(info.absolutePath());
    request->setDownloadFileName(info.fileName());
    // Made before accept so that its connections miss no signal. The request owns it, so the
    // handler must not keep a bare pointer beyond the request's life.
    auto *download = new EngineDownload(request, path);
    request->accept();
    if (startedHandler())
        startedHandler()(download);
}

} // namespace zarvo
