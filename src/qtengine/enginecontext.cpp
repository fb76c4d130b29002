#include "enginecontext.h"

#include "enginepage.h"
#include "engineprofile.h"
#include "pagepermissions.h"

#include <QDir>
#include <QWebEngineProfile>

namespace zarvo {

QtEngineContext::QtEngineContext(const core::FileLayer &disk, EngineUi ui)
    : m_disk(disk)
    , m_ui(std::move(ui))
    , m_sitePermissions(disk)
{
    m_sitePermissions.setRevokedHandler([this](const SitePermissions::Entry &entry) { forget(entry); });
}

QtEngineContext::~QtEngineContext()
{
    m_cookieWrites.endProfile(m_profile);
}

void QtEngineContext::addPage(QtEnginePage *page)
{
    m_pages.removeAll(nullptr);
    m_pages.append(page);
}

void QtEngineContext::forget(const SitePermissions::Entry &entry)
{
    // The engine keeps the answers it was given for the profile's life; any page of the profile
    // makes it forget one.
    m_pages.removeAll(nullptr);
    if (m_pages.isEmpty())
        return;
    for (const QWebEnginePage::Feature feature : pagepermissions::engineFeatures()) {
        if (pagepermissions::siteFeature(feature) == entry.feature)
            m_pages.constFirst()->setFeaturePermission(QUrl(entry.site), feature, QWebEnginePage::PermissionUnknown);
    }
}

QWebEngineProfile *QtEngineContext::profile()
{
    if (!m_profile) {
        m_profileLock = std::make_unique<QLockFile>(engineprofile::lockFileName());
        m_profile = engineprofile::create(*m_profileLock, m_inlinePages, m_downloads, m_ui.fileDialogs);
        // A private profile keeps the answers in memory only.
        if (!m_profile->isOffTheRecord() && !m_profile->persistentStoragePath().isEmpty())
            m_sitePermissions.setFileName(QDir(m_profile->persistentStoragePath()).filePath(
                QString::fromLatin1(SitePermissions::kFileName)));
        m_notifications.presentFor(*m_profile);
        if (!m_profile->isOffTheRecord())
            m_cookieWrites.watch(*m_profile, m_profile->persistentStoragePath());
    }
    return m_profile.get();
}

} // namespace zarvo
