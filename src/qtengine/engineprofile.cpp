#include "engineprofile.h"

#include "engine/downloads.h"

#include "core/appinfo.h"
#include "core/filelayer.h"
#include "core/settings.h"
#include "engine/addressrules.h"
#include "enginedownload.h"
#include "forms/ui.h"
#include "spellcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace zarvo::engineprofile {

namespace {
QString storagePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zarvobrowser/profile");
}
} // namespace

QString lockFileName()
{
    return storagePath() + QStringLiteral("/instance.lock");
}

std::unique_ptr<QWebEngineProfile> create(QLockFile &lock, QWebEngineUrlSchemeHandler &inlinePages,
                                          const DownloadPolicy &policy, FileDialogs &dialogs)
{
    const QString storage = storagePath();
    QDir().mkpath(storage);
    lock.setStaleLockTime(0);
    std::unique_ptr<QWebEngineProfile> p;
    if (lock.tryLock(0)) {
        p = std::make_unique<QWebEngineProfile>(QStringLiteral("zarvobrowser"));
        p->setPersistentStoragePath(storage);
        p->setCachePath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                        + QStringLiteral("/zarvobrowser"));
        p->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    } else {
        // Another instance holds the profile: go on with a private one instead of failing.
        p = std::make_unique<QWebEngineProfile>();
    }
    p->installUrlSchemeHandler(addressrules::kInlineScheme, &inlinePages);
    p->setHttpAcceptLanguage(QStringLiteral("de-DE,de;q=0.9,en;q=0.5"));
    spellcheck::enable(p.get());
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        p->setDownloadPath(downloads);
    QObject::connect(p.get(), &QWebEngineProfile::downloadRequested, p.get(), [&policy, &dialogs](QWebEngineDownloadRequest *download) {
        QWidget *parent = nullptr;
        if (auto *page = qobject_cast<QWebEnginePage *>(download->page()))
            parent = QWebEngineView::forPage(page);
        // The server names the file, not the folder: a name with "../" in it stays in the
        // downloads folder.
        QString name = QFileInfo(download->downloadFileName()).fileName();
        if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
            name = QStringLiteral("download");
        const QString suggested = QDir(download->downloadDirectory()).filePath(name);
        const QString target = dialogs.saveFileName(parent, suggested);
        if (target.isEmpty()) {
            download->cancel();
            return;
        }
        startDownload(download, target, policy);
    });
    return p;
}

QString homePage(const core::FileLayer &disk)
{
    const QString fallback = QUrl::fromLocalFile(disk.programDirectory() + QStringLiteral("/startseite.html")).toString();
    return settings::GetStoreSetting(appinfo::title(), QStringLiteral("Engine"), QStringLiteral("HomePage"), fallback);
}

QString searchPage()
{
    return settings::GetStoreSetting(appinfo::title(), QStringLiteral("Engine"), QStringLiteral("SearchPage"),
                                     QStringLiteral("https://duckduckgo.com/?kl=de-de"));
}

} // namespace zarvo::engineprofile
