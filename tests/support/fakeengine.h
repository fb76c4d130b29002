#pragma once
// A scripted engine: it records the calls the windows make and raises exactly the events
// a test asks for.

#include "core/failure.h"
#include "engine/permissionrequest.h"
#include "engine/webengine.h"
#include "forms/forms.h"
#include "support/runtime.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace zarvo::test {

class FakeEngine : public WebEngine
{
    Q_OBJECT
public:
    explicit FakeEngine(QWidget *parent)
        : WebEngine(parent)
        , m_widget(new QWidget(parent))
    {
        m_widget->setObjectName(QStringLiteral("fakeEngineView"));
        m_widget->setFocusPolicy(Qt::StrongFocus);
        all().append(this);
    }
    ~FakeEngine() override
    {
        all().removeAll(this);
        // Requests still open go with the page, refused, while the answers can still be noted.
        qDeleteAll(findChildren<PermissionRequest *>(QString(), Qt::FindDirectChildrenOnly));
    }

    // Every fake engine alive, oldest first.
    static QList<FakeEngine *> &all()
    {
        static QList<FakeEngine *> list;
        return list;
    }
    // Installs the factory on runtime; every window made on it afterwards gets a FakeEngine,
    // which keeps the sites' answers in answers (none when null).
    static void install(SitePermissions *answers = nullptr, forms::Runtime &runtime = test::runtime())
    {
        runtime.setWebEngineFactory([answers](QWidget *parent) {
            auto *engine = new FakeEngine(parent);
            engine->answers = answers;
            return engine;
        });
    }

    QWidget *widget() override { return m_widget; }
    void Navigate(const QString &address) override { calls.append(QStringLiteral("Navigate:") + address); }
    void GoBack() override
    {
        calls.append(QStringLiteral("GoBack"));
        if (failGoBack)
            throw Failure(ErrInvalidCall);
    }
    void GoForward() override
    {
        calls.append(QStringLiteral("GoForward"));
        if (failGoForward)
            throw Failure(ErrInvalidCall);
    }
    void GoHome() override { calls.append(QStringLiteral("GoHome")); }
    void GoSearch() override { calls.append(QStringLiteral("GoSearch")); }
    void Refresh() override { calls.append(QStringLiteral("Refresh")); }
    void Stop() override { calls.append(QStringLiteral("Stop")); }
    void print(bool askUser) override
    {
        calls.append(QStringLiteral("Print:") + (askUser ? QStringLiteral("true") : QStringLiteral("false")));
    }
    QString LocationURL() const override { return locationURL; }
    QString LocationName() const override { return locationName; }
    bool Busy() const override { return busy; }
    bool Silent() const override { return silent; }
    void setSilent(bool value) override
    {
        silent = value;
        calls.append(QStringLiteral("Silent:") + (value ? QStringLiteral("true") : QStringLiteral("false")));
    }

    double zoomFactor() const override { return zoom; }
    void setZoomFactor(double factor) override
    {
        zoom = factor;
        calls.append(QStringLiteral("Zoom:%1").arg(qRound(factor * 100)));
    }
    void findText(const QString &text, bool backward, bool caseSensitive, FindDone done) override
    {
        calls.append(QStringLiteral("Find:%1,%2,%3").arg(text).arg(backward).arg(caseSensitive));
        if (done)
            done(text.isEmpty() ? 0 : findActive, text.isEmpty() ? 0 : findMatches);
    }

    bool isFullScreen() const override { return fullScreenWindow != nullptr; }
    void exitFullScreen() override { calls.append(QStringLiteral("ExitFullScreen")); }
    QWidget *fullScreenWidget() const override { return fullScreenWindow; }
    SitePermissions *sitePermissions() const override { return answers; }

    // Scripted events
    void raiseLoadStarted() { emit loadStarted(); }
    void raiseLoadFinished() { emit loadFinished(); }
    void raiseProgress(int p, int max) { emit ProgressChange(p, max); }
    void raiseDocumentComplete(const QString &url) { emit DocumentComplete(url); }
    void raiseNavigateError(const QString &url, int code) { emit NavigateError(url, code); }
    WebEngine *raiseNewWindow() { return requestNewWindow(); }
    // A page of address asks for feature; what it gets goes to permissionAnswers
    // ("camera zugelassen", with " behalten" when the engine may give it again unasked).
    QPointer<PermissionRequest> raisePermission(SiteFeature feature, const QString &address)
    {
        const QString key = sitepermissions::featureKey(feature);
        QStringList *log = permissionLog ? permissionLog : &permissionAnswers;
        auto *request = new PermissionRequest(
            feature, Site::of(QUrl(address)),
            [log, key](bool allowed, bool keep) {
                log->append(key + (allowed ? QStringLiteral(" zugelassen") : QStringLiteral(" abgelehnt"))
                                         + (keep ? QStringLiteral(" behalten") : QString()));
            },
            this);
        const QPointer<PermissionRequest> held(request);
        emit permissionRequested(request);
        return held;
    }
    void raiseDocumentLeft() { emit documentLeft(); }
    // The page goes onto the whole screen in window, or comes back (nullptr).
    void raiseFullScreen(QWidget *window)
    {
        fullScreenWindow = window;
        emit fullScreenChanged(window != nullptr);
    }

    QStringList calls;
    QString locationURL;
    QString locationName;
    bool busy = false;
    bool silent = false;
    bool failGoBack = false;
    bool failGoForward = false;
    double zoom = 1.0;
    int findActive = 0;  // what findText answers
    int findMatches = 0;
    QStringList permissionAnswers;
    QStringList *permissionLog = nullptr; // where the answers go instead, to outlive the engine
    QWidget *fullScreenWindow = nullptr;
    SitePermissions *answers = nullptr;

private:
    QWidget *m_widget;
};

} // namespace zarvo::test
