#include "qtwebengine.h"

#include "core/failure.h"
#include "engine/permissionrequest.h"
#include "engine/addressrules.h"
#include "enginecontext.h"
#include "enginepage.h"
#include "engineprofile.h"
#include "forms/forms.h"
#include "fullscreen.h"
#include "loadstate.h"
#include "pagepermissions.h"
#include "pageclose.h"
#include "plaintooltip.h"
#include "printing.h"

#include <QMetaMethod>
#include <QWebEngineFindTextResult>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace zarvo {
namespace {

constexpr int kInvalidUrl = -300; // the engine's number for an address it cannot load

// The engine's view: as it goes, it takes the page with it while it can still let go of it.
class EngineView final : public QWebEngineView
{
public:
    EngineView(QtWebEngine *engine, QWidget *parent)
        : QWebEngineView(parent)
        , m_engine(engine)
    {
        keepToolTipsPlain(this);
    }
    ~EngineView() override
    {
        if (m_engine)
            m_engine->releasePage();
    }

private:
    QPointer<QtWebEngine> m_engine;
};

} // namespace

QtWebEngine::QtWebEngine(QtEngineContext &context, QWidget *parent)
    : WebEngine(parent)
    , m_view(new EngineView(this, parent))
    , m_page(new QtEnginePage(context.profile(), context.ui().pageDialogs, this))
    , m_inlinePages(context.inlinePages())
    , m_load(new LoadState(m_page, m_inlinePages, this))
    , m_printing(new EnginePrinting(m_view, context.ui().fileDialogs, this))
    , m_fullScreen(new EngineFullScreen(m_page, m_view, this))
    , m_sitePermissions(&context.sitePermissions())
    , m_disk(context.disk())
    , m_sessionEnded(context.ui().sessionEnded)
{
    QWebEngineSettings *s = m_page->settings();
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true); // until a window handles failures
    // Keeps the engine's popup blocker on: only a user action opens a new window.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // A PDF shows in the engine's own viewer, which is a plugin of the engine's; its save
    // button downloads the file as any download does. A server's "attachment" still downloads.
    s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    context.addPage(m_page);
    m_view->setPage(m_page);
    m_view->setObjectName(QStringLiteral("engineView"));
    // A window that closes while its page prints waits for the print before it goes; one that
    // closes while its page is on the whole screen takes the page back first.
    if (auto *form = qobject_cast<Form *>(parent ? parent->window() : nullptr)) {
        connect(form, &Form::unloaded, this, &QtWebEngine::finishPrinting);
        connect(form, &Form::unloaded, m_fullScreen, &EngineFullScreen::release);
    }
    connect(m_page, &QWebEnginePage::fullScreenRequested, m_fullScreen, &EngineFullScreen::request);
    connect(m_fullScreen, &EngineFullScreen::changed, this, &WebEngine::fullScreenChanged);
    // A navigation the user chose to stay for starts no load.
    connect(m_page, &QtEnginePage::leaveAnswered, m_load, [this](bool leave) {
        if (!leave)
            m_load->loadRefused();
    });

    // Engine callbacks may run inside the engine; the windows get their events from the
    // event loop, in order, where a modal box cannot upset the engine.
    constexpr auto queued = Qt::QueuedConnection;
    connect(m_load, &LoadState::loadStarted, this, &WebEngine::loadStarted, queued);
    connect(m_load, &LoadState::loadFinished, this, &WebEngine::loadFinished, queued);
    connect(m_load, &LoadState::progressChange, this, &WebEngine::ProgressChange, queued);
    connect(m_load, &LoadState::documentComplete, this, &WebEngine::DocumentComplete, queued);
    connect(m_load, &LoadState::navigateError, this, &WebEngine::NavigateError, queued);
    connect(m_page, &QWebEnginePage::titleChanged, this, [this] { emit TitleChange(LocationName()); }, queued);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &QtWebEngine::takeNewWindowRequest);
    connect(m_page->permissions(), &PagePermissions::raised, this, &QtWebEngine::raisePermissionRequest);
    connect(m_page, &QWebEnginePage::loadStarted, this, &WebEngine::documentLeft, queued);
}

void QtWebEngine::raisePermissionRequest(PermissionRequest *request)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&WebEngine::permissionRequested)))
        emit permissionRequested(request);
    else
        request->answer(false, false); // no window asks for this engine
}

QtWebEngine::~QtWebEngine()
{
    releasePage();
}

void QtWebEngine::releasePage()
{
    // The page must go before the profile and before the view it is shown in; a print still
    // running on the page ends with it, so its printer goes last.
    m_fullScreen->release();
    if (m_page) {
        if (m_printing->printing()) {
            // Only the window's own handlers could answer now, and the window is going.
            const QSignalBlocker quiet(this);
            m_printing->finish();
        }
        // A request still open is answered while the page can still pass it on.
        m_page->permissions()->documentLeaves();
        if (m_view)
            m_view->setPage(nullptr);
        delete m_page.data();
    }
    m_printing->release();
}

void QtWebEngine::finishPrinting()
{
    m_printing->finish();
}

void QtWebEngine::takeNewWindowRequest(QWebEngineNewWindowRequest &request)
{
    WebEngine *target = requestNewWindow();
    if (auto *qt = qobject_cast<QtWebEngine *>(target)) {
        qt->m_load->beginNavigation(); // the request takes the place of what the new window began to open
        request.openIn(qt->m_page);
    }
}

QWebEnginePage *QtWebEngine::page() const
{
    return m_page;
}

QWidget *QtWebEngine::widget()
{
    return m_view;
}

void QtWebEngine::Navigate(const QString &address)
{
    const int navigation = m_load->beginNavigation();
    if (addressrules::isInlinePage(address)) {
        m_load->loadInline(address, addressrules::inlineHtml(address));
        return;
    }
    if (addressrules::isBlankPage(address)) {
        m_load->load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    const QUrl url = addressrules::urlFor(address);
    if (!addressrules::engineCanLoad(url) && handlesNavigateError()) {
        // The engine would quietly show an empty page; the window is told instead.
        QMetaObject::invokeMethod(
            this,
            [this, address, navigation] {
                if (m_load->isCurrent(navigation)) // not replaced by a later navigation meanwhile
                    emit NavigateError(address, kInvalidUrl);
            },
            Qt::QueuedConnection);
        return;
    }
    m_load->load(url);
}

bool QtWebEngine::handlesNavigateError() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&WebEngine::NavigateError));
}

void QtWebEngine::connectNotify(const QMetaMethod &signal)
{
    // A window that handles failed navigations shows its own error page; for any other the
    // engine shows its own.
    if (signal == QMetaMethod::fromSignal(&WebEngine::NavigateError) && m_page)
        m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    WebEngine::connectNotify(signal);
}

void QtWebEngine::GoBack()
{
    if (!m_page->history()->canGoBack())
        fail(ErrInvalidCall);
    m_page->triggerAction(QWebEnginePage::Back);
    m_load->expectLoad();
}

void QtWebEngine::GoForward()
{
    if (!m_page->history()->canGoForward())
        fail(ErrInvalidCall);
    m_page->triggerAction(QWebEnginePage::Forward);
    m_load->expectLoad();
}

void QtWebEngine::GoHome()
{
    Navigate(engineprofile::homePage(m_disk));
}

void QtWebEngine::GoSearch()
{
    Navigate(engineprofile::searchPage());
}

void QtWebEngine::Refresh()
{
    m_page->triggerAction(QWebEnginePage::Reload);
    if (!m_page->url().isEmpty())
        m_load->expectLoad();
}

void QtWebEngine::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void QtWebEngine::print(bool askUser)
{
    m_fullScreen->exit(); // the view prints what it shows
    m_printing->print(LocationName(), askUser);
}

bool QtWebEngine::Busy() const
{
    return m_load->busy();
}

bool QtWebEngine::Silent() const
{
    return m_page && m_page->silent();
}

void QtWebEngine::setSilent(bool silent)
{
    if (m_page)
        m_page->setSilent(silent);
}

double QtWebEngine::zoomFactor() const
{
    return m_page ? m_page->zoomFactor() : 1.0;
}

void QtWebEngine::setZoomFactor(double factor)
{
    if (!m_page)
        fail(ErrObjectNotSet);
    m_page->setZoomFactor(factor);
}

void QtWebEngine::findText(const QString &text, bool backward, bool caseSensitive, FindDone done)
{
    if (!m_page)
        fail(ErrObjectNotSet);
    QWebEnginePage::FindFlags flags;
    if (backward)
        flags |= QWebEnginePage::FindBackward;
    if (caseSensitive)
        flags |= QWebEnginePage::FindCaseSensitively;
    // The answer may come after this engine is gone; the caller's handler guards itself.
    m_page->findText(text, flags, [done](const QWebEngineFindTextResult &result) {
        if (done)
            done(result.activeMatch(), result.numberOfMatches());
    });
}

bool QtWebEngine::mayClose()
{
    return !m_page || m_page->silent() || pageclose::ask(*m_page, m_sessionEnded);
}

bool QtWebEngine::isFullScreen() const
{
    return m_fullScreen->active();
}

void QtWebEngine::exitFullScreen()
{
    m_fullScreen->exit();
}

QWidget *QtWebEngine::fullScreenWidget() const
{
    return m_fullScreen->window();
}

QString QtWebEngine::LocationURL() const
{
    return m_page ? m_inlinePages.addressOf(m_page->url()) : QString();
}

QString QtWebEngine::LocationName() const
{
    return m_page ? addressrules::titleOf(m_page->url(), m_page->title(), LocationURL()) : QString();
}

} // namespace zarvo
