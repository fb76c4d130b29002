#pragma once
// A page's request for a permission (to show notifications, use the location, the camera, share
// the screen, ...), as the engine raises it to the window that shows the page: what is asked
// and for which site, with one answer to give. The site is the one of the page the user sees,
// also when a frame of another site asks: the page chose to embed it.
//
// Every request ends exactly once: answered (by the user, by an answer kept from before), or
// withdrawn by the engine (the page no longer waits, or its document went; the engine gave the
// refusal itself then). It goes from the event loop once it has ended; hold it in a QPointer.

#include "site.h"
#include "sitepermissions.h"

#include <QObject>
#include <functional>

namespace zarvo {

class PermissionRequest final : public QObject
{
    Q_OBJECT
public:
    // keep: the engine may give the same answer again without asking (the answer is kept for
    // the site); else it asks again next time.
    using Answer = std::function<void(bool allowed, bool keep)>;

    PermissionRequest(SiteFeature feature, const Site &site, Answer answer, QObject *parent = nullptr);
    ~PermissionRequest() override;

    SiteFeature feature() const { return m_feature; }
    const Site &site() const { return m_site; }
    bool isOpen() const { return bool(m_answer); }

    // The page gets the answer; once only, later calls do nothing.
    void answer(bool allowed, bool keep);
    // The engine no longer needs an answer.
    void withdraw();

signals:
    // Answered or withdrawn.
    void ended();

private:
    void end();

    SiteFeature m_feature;
    Site m_site;
    Answer m_answer;
};

} // namespace zarvo
