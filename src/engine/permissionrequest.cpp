#include "permissionrequest.h"

namespace zarvo {

PermissionRequest::PermissionRequest(SiteFeature feature, const Site &site, Answer answer, QObject *parent)
    : QObject(parent)
    , m_feature(feature)
    , m_site(site)
    , m_answer(std::move(answer))
{
}

PermissionRequest::~PermissionRequest()
{
    // A request that goes with its page unanswered is refused: nothing stays pending.
    if (auto answer = std::exchange(m_answer, nullptr))
        answer(false, false);
}

void PermissionRequest::answer(bool allowed, bool keep)
{
    if (auto give = std::exchange(m_answer, nullptr)) {
        give(allowed, keep);
        end();
    }
}

void PermissionRequest::withdraw()
{
    if (std::exchange(m_answer, nullptr))
        end();
}

void PermissionRequest::end()
{
    emit ended();
    deleteLater();
}

} // namespace zarvo
