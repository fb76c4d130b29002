#include "pagepermissions.h"

#include "engine/permissionrequest.h"
#include "enginepage.h"

#include <QGeoPositionInfoSource>

namespace zarvo {
namespace pagepermissions {

namespace {
// The engine's word for each feature a site may ask for (the rest of what a feature is lives in
// engine/sitepermissions).
struct EngineFeature
{
    QWebEnginePage::Feature engine;
    SiteFeature site;
};
constexpr EngineFeature kEngineFeatures[] = {
    {QWebEnginePage::Notifications, SiteFeature::Notifications},
    {QWebEnginePage::Geolocation, SiteFeature::Location},
    {QWebEnginePage::MediaAudioCapture, SiteFeature::Microphone},
    {QWebEnginePage::MediaVideoCapture, SiteFeature::Camera},
    {QWebEnginePage::MediaAudioVideoCapture, SiteFeature::CameraAndMicrophone},
    {QWebEnginePage::MouseLock, SiteFeature::MouseLock},
    {QWebEnginePage::DesktopVideoCapture, SiteFeature::Screen},
    {QWebEnginePage::DesktopAudioVideoCapture, SiteFeature::ScreenWithSound},
};
} // namespace

SiteFeature siteFeature(QWebEnginePage::Feature feature)
{
    for (const EngineFeature &f : kEngineFeatures)
        if (f.engine == feature)
            return f.site;
    return SiteFeature::Notifications;
}

const QList<QWebEnginePage::Feature> &engineFeatures()
{
    static const QList<QWebEnginePage::Feature> features = [] {
        QList<QWebEnginePage::Feature> list;
        for (const EngineFeature &f : kEngineFeatures)
            list.append(f.engine);
        return list;
    }();
    return features;
}

std::optional<QString> unavailable(QWebEnginePage::Feature feature)
{
    // The engine finds the location through Qt Positioning, and asks first: without a source
    // the user would allow something the page then cannot get. A source that cannot work
    // (the GeoClue plugin with no GeoClue service to talk to) says so as it is made.
    if (feature == QWebEnginePage::Geolocation) {
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!source)
            return QStringLiteral("keine Standortquelle");
        if (source->error() != QGeoPositionInfoSource::NoError)
            return QStringLiteral("die Standortquelle %1 arbeitet nicht").arg(source->sourceName());
    }
    return std::nullopt;
}

} // namespace pagepermissions

PagePermissions::PagePermissions(QtEnginePage *page)
    : QObject(page)
    , m_page(page)
{
}

PagePermissions::~PagePermissions() = default;

void PagePermissions::give(const QUrl &origin, QWebEnginePage::Feature feature, bool allowed, bool keep)
{
    m_page->setFeaturePermission(origin, feature,
                                 allowed ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
    // The engine would give the same answer again without asking; what is not kept for the
    // site, it forgets at once, so that the next request is asked.
    if (!keep)
        m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionUnknown);
    emit m_page->permissionAnswered(origin, feature, allowed);
}

bool PagePermissions::madeByGoingDocument(const QUrl &origin) const
{
    if (!m_leavingFrom)
        return false;
    // A document without a site (the empty page of a new window, about:blank) is refused any
    // request of its own, so one that comes now is the new document's, a frame of it included.
    if (!Site::of(*m_leavingFrom).isValid())
        return false;
    // While a navigation to another site runs, the document that asks may be the one going:
    // only a request of the site the window already shows the address of is taken. Within one
    // site (a reload, a link on the same site), the question names the same site either way.
    const Site now = Site::of(m_page->url());
    if (now == Site::of(*m_leavingFrom))
        return false;
    return !(Site::of(origin) == now);
}

void PagePermissions::request(const QUrl &origin, QWebEnginePage::Feature feature)
{
    if (pagepermissions::unavailable(feature) || madeByGoingDocument(origin)) {
        give(origin, feature, false, false);
        return;
    }
    const Site site = Site::of(m_page->url());
    const QPointer<QtEnginePage> page(m_page);
    auto *request = new PermissionRequest(
        pagepermissions::siteFeature(feature), site,
        [this, page, origin, feature, site](bool allowed, bool keep) {
            if (page)
                give(origin, feature, allowed, keep && Site::of(origin) == site);
        },
        this);
    m_open.append({request, origin, feature});
    connect(request, &PermissionRequest::ended, this, [this, request] {
        m_open.removeIf([request](const Open &o) { return !o.request || o.request == request; });
    });
    // Raised from the event loop, where the window may show a box without upsetting the engine.
    const QPointer<PermissionRequest> raised(request);
    QMetaObject::invokeMethod(
        this,
        [this, raised] {
            if (raised && raised->isOpen())
                emit this->raised(raised);
        },
        Qt::QueuedConnection);
}

void PagePermissions::cancel(const QUrl &origin, QWebEnginePage::Feature feature)
{
    const QList<Open> open = m_open;
    for (const Open &o : open)
        if (o.request && o.origin == origin && o.feature == feature)
            o.request->withdraw();
}

void PagePermissions::documentLeaves()
{
    if (!m_leavingFrom)
        m_leavingFrom = m_page->url();
    const QList<Open> open = std::exchange(m_open, {});
    for (const Open &o : open)
        if (o.request)
            o.request->answer(false, false);
}

void PagePermissions::navigationEnded()
{
    m_leavingFrom.reset();
}

} // namespace zarvo
