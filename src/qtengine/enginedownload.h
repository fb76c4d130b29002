#pragma once
// Downloads carried out by Qt WebEngine.

#include <QString>

class QWebEngineDownloadRequest;

namespace zarvo {
struct DownloadPolicy;
}

namespace zarvo {

// Takes over a download the user has agreed to save under target.
void startDownload(QWebEngineDownloadRequest *request, const QString &target, const DownloadPolicy &policy);

} // namespace zarvo
