#include "cookiewrites.h"

#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <sys/stat.h>

namespace zarvo {

void CookieWrites::watch(QWebEngineProfile &profile, const QString &storageFolder)
{
    m_file = QDir(storageFolder).filePath(QStringLiteral("Cookies"));
    QWebEngineCookieStore *store = profile.cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CookieWrites::changed);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CookieWrites::changed);
}

void CookieWrites::changed(const QNetworkCookie &cookie)
{
    // Session cookies never reach the file.
    if (cookie.isSessionCookie())
        return;
    m_unwritten = true;
    m_atLastChange = fileState();
}

CookieWrites::FileState CookieWrites::fileState() const
{
    struct stat info {};
    if (m_file.isEmpty() || ::stat(QFile::encodeName(m_file).constData(), &info) != 0)
        return {};
    return {true, info.st_ino, info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool CookieWrites::endProfile(std::unique_ptr<QWebEngineProfile> &profile, std::chrono::milliseconds bound)
{
    if (profile)
        disconnect(profile->cookieStore(), nullptr, this, nullptr);
    profile.reset();
    if (!m_unwritten)
        return true;
    const auto written = [this] { return !(fileState() == m_atLastChange); };
    if (written())
        return true;
    QEventLoop loop;
    QFileSystemWatcher watcher;
    watcher.addPath(QFileInfo(m_file).absolutePath());
    if (QFileInfo::exists(m_file))
        watcher.addPath(m_file);
    const auto look = [&] {
        if (written())
            loop.quit();
    };
    connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, look);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, look);
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
    m_unwritten = !written();
    return !m_unwritten;
}

} // namespace zarvo
