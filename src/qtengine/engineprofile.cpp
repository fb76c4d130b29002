#include "engineprofile.h"

#include "core/appinfo.h"
#include "enginedownload.h"
#include "inlinepages.h"
#include "core/settings.h"
#include "spellcheck.h"
#include "forms/ui.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace zarvo::engineprofile {

namespace {
QWebEngineProfile *&profileSlot()
{
    static QWebEngineProfile *slot = nullptr;
    return slot;
}
QWebEngineProfile *createProfile();
} // namespace

QWebEngineProfile *profile()
{
    if (!profileSlot())
        profileSlot() = createProfile();
    return profileSlot();
}

void release()
{
    // Deleting the profile writes cookies and other stored data to disk.
    delete profileSlot();
    profileSlot() = nullptr;
}

namespace {
QWebEngineProfile *createProfile()
{
    const QString storage =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zarvobrowser/profile");
    QDir().mkpath(storage);
    static QLockFile lock(storage + QStringLiteral("/instance.lock"));
    lock.setStaleLockTime(0);
    QWebEngineProfile *p = nullptr;
    if (lock.tryLock(0)) {
        p = new QWebEngineProfile(QStringLiteral("zarvobrowser"));
        p->setPersistentStoragePath(storage);
        p->setCachePath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                        + QStringLiteral("/zarvobrowser"));
        p->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    } else {
        // Another instance holds the profile: go on with a private one instead of failing.
        p = new QWebEngineProfile();
    }
    p->installUrlSchemeHandler(kInlineScheme, &inlinePages());
    p->setHttpAcceptLanguage(QStringLiteral("de-DE,de;q=0.9,en;q=0.5"));
    spellcheck::enable(p);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        p->setDownloadPath(downloads);
    QObject::connect(p, &QWebEngineProfile::downloadRequested, p, [](QWebEngineDownloadRequest *download) {
        QWidget *parent = nullptr;
        if (auto *page = qobject_cast<QWebEnginePage *>(download->page()))
            parent = QWebEngineView::forPage(page);
        const QString suggested =
            QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        const QString target = fileDialogs().saveFileName(parent, suggested);
        if (target.isEmpty()) {
            download->cancel();
            return;
        }
        startDownload(download, target);
    });
    return p;
}
} // namespace

QString homePage()
{
    const QString fallback =
        QUrl::fromLocalFile(appinfo::programDirectory() + QStringLiteral("/startseite.html")).toString();
    return settings::GetStoreSetting(appinfo::title(), QStringLiteral("Engine"), QStringLiteral("HomePage"), fallback);
}

QString searchPage()
{
    return settings::GetStoreSetting(appinfo::title(), QStringLiteral("Engine"), QStringLiteral("SearchPage"),
                                     QStringLiteral("https://duckduckgo.com/?kl=de-de"));
}

} // namespace zarvo::engineprofile
