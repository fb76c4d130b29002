#include "enginecontext.h"

#include "engineprofile.h"

#include <QWebEngineProfile>

namespace zarvo {

QtEngineContext::QtEngineContext() = default;
QtEngineContext::~QtEngineContext() = default;

QWebEngineProfile *QtEngineContext::profile()
{
    if (!m_profile) {
        m_profileLock = std::make_unique<QLockFile>(engineprofile::lockFileName());
        m_profile = engineprofile::create(*m_profileLock, m_inlinePages, m_downloads);
        m_notifications.presentFor(*m_profile);
    }
    return m_profile.get();
}

} // namespace zarvo
