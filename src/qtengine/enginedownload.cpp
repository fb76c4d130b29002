/*
 * Carries a download the engine offers over into the program's own Download. startDownload() fixes
 * folder and file name on the request, wraps it in an EngineDownload, accepts it and then
 * announces the new object through the policy's callback, if one is set. From there the request's
 * signals drive update(), which passes the byte counts on and turns a final engine state into
 * end(), with a German text when the transfer was interrupted.
 */
#include "enginedownload.h"
#include "engine/downloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>

namespace zarvo {
namespace {

// Related reasons share one text, for example FileTooShort and FileHashMismatch. A reason without
// a case here gets the engine's own wording, or a fixed text if that is empty, so the result is
// never empty.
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
    EngineDownload(QWebEngineDownloadRequest *request, const QString &path, int stallTimeoutMs)
        : Download(path, stallTimeoutMs, request)
        , m_request(request)
    {
        connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &EngineDownload::update);
        connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &EngineDownload::update);
        connect(request, &QWebEngineDownloadRequest::stateChanged, this, &EngineDownload::update);
    }

private:
    void update()
    {
        // A signal that comes after the download has left Running is dropped, so a later engine
        // state can't replace the ending already recorded.
        if (state() != State::Running)
            return;
        // The counts go first, so that the last ones arrive before end(). The total is -1 while
        // the engine doesn't know the size.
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
        // The pointer turns null when the request is deleted. Nothing is ended here: the engine's
        // state change comes back through update(), which ends a download still Running as
        // Cancelled.
        if (m_request)
            m_request->cancel();
    }

    QPointer<QWebEngineDownloadRequest> m_request;
};

} // namespace

void startDownload(QWebEngineDownloadRequest *request, const QString &target, const DownloadPolicy &policy)
{
    const QFileInfo info(target);
    const QString path = info.absoluteFilePath();
    // A partial file left by an earlier run would make the engine pick another name.
    QFile::remove(Download::partialPath(path));
    // The engine takes folder and name only before accept(). For the target /home/u/a.pdf they are
    // /home/u and a.pdf.
    request->setDownloadDirectory(info.absolutePath());
    request->setDownloadFileName(info.fileName());
    // Made before accept(), so that its connections catch the state change accept() causes.
    auto *download = new EngineDownload(request, path, policy.stallTimeoutMs);
    request->accept();
    if (policy.started)
        policy.started(download);
}

} // namespace zarvo
