#pragma once
// Downloads carried out by Qt WebEngine.

#include <QString>

class QWebEngineDownloadRequest;

namespace zarvo {

// Takes over a download the user has agreed to save under target.
void startDownload(QWebEngineDownloadRequest *request, const QString &target);

} // namespace zarvo
