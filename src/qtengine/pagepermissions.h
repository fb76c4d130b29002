#pragma once
// A page's requests for permissions, translated from the engine's calls into engine-neutral
// requests (engine/permissionrequest.h) that the window answers; the answers go back to the
// engine. The engine keeps an answer only where the window says it is kept for the site, and
// only for the page's own site: an answer given to a frame of another site holds inside this
// page, not in every page that embeds that frame. A document that goes takes its open requests
// along, refused; a request its document made while it was going is refused at once.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <optional>

#include "engine/sitepermissions.h"

namespace zarvo {

class PermissionRequest;
class QtEnginePage;

namespace pagepermissions {
// The feature a site asks for, as the answers are kept.
SiteFeature siteFeature(QWebEnginePage::Feature feature);
// Every feature the engine asks for.
const QList<QWebEnginePage::Feature> &engineFeatures();
// Where the machine has nothing to give for the feature (no location source that works): why,
// else nullopt.
std::optional<QString> unavailable(QWebEnginePage::Feature feature);
} // namespace pagepermissions

class PagePermissions final : public QObject
{
    Q_OBJECT
public:
    explicit PagePermissions(QtEnginePage *page);
    ~PagePermissions() override;

    // The engine asks; the request is raised from the event loop, not from inside the engine.
    void request(const QUrl &origin, QWebEnginePage::Feature feature);
    // The engine no longer needs the answer.
    void cancel(const QUrl &origin, QWebEnginePage::Feature feature);
    // The document shown goes: every open request is refused, and nothing is kept.
    void documentLeaves();
    // The navigation that began has ended (loaded, failed or stopped).
    void navigationEnded();

signals:
    void raised(zarvo::PermissionRequest *request);

private:
    struct Open
    {
        QPointer<PermissionRequest> request;
        QUrl origin;
        QWebEnginePage::Feature feature;
    };

    void give(const QUrl &origin, QWebEnginePage::Feature feature, bool allowed, bool keep);
    bool madeByGoingDocument(const QUrl &origin) const;

    QtEnginePage *m_page;
    QList<Open> m_open;
    std::optional<QUrl> m_leavingFrom; // the address shown as a navigation began, until it ends
};

} // namespace zarvo
