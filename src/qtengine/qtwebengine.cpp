#include "qtwebengine.h"

#include "engineprofile.h"
#include "forms/forms.h"
#include "core/failure.h"
#include "inlinepages.h"
#include "forms/ui.h"

#include <QAuthenticator>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QPrinter>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWebEngineFindTextResult>
#include <memory>

namespace zarvo {
namespace {

constexpr int kAbortedByEngine = -3; // a navigation that turned into a download, or was replaced
constexpr int kInvalidUrl = -300;    // the engine's number for an address it cannot load
constexpr int kLoadStartWaitMs = 1000;
constexpr int kPrintEndWaitMs = 30000;

QString crashNotice(const QString &address)
{
    QString link = address.toHtmlEscaped();
    link.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"><title>Seite abgestürzt</title></head>"
               "<body style=\"font-family:sans-serif;margin:20px\">"
               "<h2>Die Darstellung dieser Seite ist abgestürzt.</h2>"
               "<p>Das Fenster bleibt geöffnet. Die Seite wird nicht von selbst neu geladen.</p>"
               "<p><a href=\"%1\">Seite neu laden</a></p></body></html>")
        .arg(link);
}

} // namespace

class QtEnginePage final : public QWebEnginePage
{
public:
    QtEnginePage(QWebEngineProfile *profile, QtWebEngine *engine)
        : QWebEnginePage(profile, engine)
        , m_engine(engine)
    {
    }

protected:
    QString origin(const QUrl &url) const { return url.host().isEmpty() ? url.toString() : url.host(); }
    QWidget *view() const { return QWebEngineView::forPage(this); }

    // Silent keeps every dialog of the page away; so does the user's "no further dialogs".
    bool dialogsAllowed() const { return !m_engine->m_silent && !m_engine->m_dialogsStopped; }

    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override
    {
        if (dialogsAllowed())
            pageDialogs().alert(view(), origin(securityOrigin), msg, &m_engine->m_dialogsStopped);
    }

    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override
    {
        return dialogsAllowed() && pageDialogs().confirm(view(), origin(securityOrigin), msg, &m_engine->m_dialogsStopped);
    }

    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override
    {
        if (!dialogsAllowed())
            return false;
        const auto answer = pageDialogs().prompt(view(), origin(securityOrigin), msg, defaultValue, &m_engine->m_dialogsStopped);
        if (!answer)
            return false;
        *result = *answer;
        return true;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override
    {
        // The system control reported script errors in a dialog; one per page is enough.
        if (level != ErrorMessageLevel || !dialogsAllowed() || m_engine->m_reportedScriptError)
            return;
        if (!message.startsWith(QLatin1String("Uncaught")))
            return;
        m_engine->m_reportedScriptError = true;
        QPointer<QtEnginePage> self(this);
        QTimer::singleShot(0, m_engine, [self, message, lineNumber, sourceID] {
            if (self)
                pageDialogs().scriptError(self->view(), sourceID, lineNumber, message);
        });
    }

private:
    QtWebEngine *m_engine;
};

// The engine's view: as it goes, it takes the page with it while it can still let go of it.
class EngineView final : public QWebEngineView
{
public:
    EngineView(QtWebEngine *engine, QWidget *parent)
        : QWebEngineView(parent)
        , m_engine(engine)
    {
    }
    ~EngineView() override
    {
        if (m_engine)
            m_engine->releasePage();
    }

private:
    QPointer<QtWebEngine> m_engine;
};

QtWebEngine::QtWebEngine(QWidget *parent)
    : WebEngine(parent)
    , m_view(new EngineView(this, parent))
    , m_page(new QtEnginePage(engineprofile::profile(), this))
{
    QWebEngineSettings *s = m_page->settings();
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true); // until a window handles failures
    // Keeps the engine's popup blocker on: only a user action opens a new window.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    m_view->setPage(m_page);
    m_view->setObjectName(QStringLiteral("engineView"));
    // A window that closes while its page prints waits for the print before it goes.
    if (auto *form = qobject_cast<Form *>(parent ? parent->window() : nullptr))
        connect(form, &Form::unloaded, this, &QtWebEngine::finishPrinting);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &QtWebEngine::onLoadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] { m_loadExpected = false; });
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        queued([this, progress] { emit ProgressChange(progress, 100); });
    });
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        WebEngine *target = requestNewWindow();
        if (auto *qt = qobject_cast<QtWebEngine *>(target)) {
            ++qt->m_navigation; // the request takes the place of what the new window began to open
            request.openIn(qt->m_page);
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    onRendererGone(int(status));
            });
    connect(m_page, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError &error) {
        QWebEngineCertificateError copy = error;
        if (m_silent || !copy.isOverridable()) {
            copy.rejectCertificate();
            return;
        }
        copy.defer();
        QPointer<QtWebEngine> self(this);
        QTimer::singleShot(0, this, [self, copy]() mutable {
            if (!self) {
                copy.rejectCertificate();
                return;
            }
            if (pageDialogs().acceptCertificate(self->m_view, copy.url().host(), copy.description()))
                copy.acceptCertificate();
            else
                copy.rejectCertificate();
        });
    });
    auto askLogin = [this](const QUrl &url, QAuthenticator *auth, const QString &host, bool proxy) {
        if (m_silent) {
            *auth = QAuthenticator(); // cancels the request
            return;
        }
        const auto answer = pageDialogs().login(m_view, host.isEmpty() ? url.host() : host, auth->realm(), proxy);
        if (!answer) {
            *auth = QAuthenticator();
            return;
        }
        auth->setUser(answer->user);
        auth->setPassword(answer->password);
    };
    connect(m_page, &QWebEnginePage::authenticationRequired, this,
            [askLogin](const QUrl &url, QAuthenticator *auth) { askLogin(url, auth, QString(), false); });
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [askLogin](const QUrl &url, QAuthenticator *auth, const QString &host) { askLogin(url, auth, host, true); });
}

QtWebEngine::~QtWebEngine()
{
    releasePage();
    for (auto it = m_inlineAddresses.constBegin(); it != m_inlineAddresses.constEnd(); ++it)
        inlinePages().drop(it.key());
}

void QtWebEngine::releasePage()
{
    // The page must go before the profile and before the view it is shown in; a print still
    // running on the page ends with it, so its printer goes last.
    if (m_page) {
        if (m_printer) {
            // Only the window's own handlers could answer now, and the window is going.
            const QSignalBlocker quiet(this);
            finishPrinting();
        }
        if (m_view)
            m_view->setPage(nullptr);
        delete m_page.data();
    }
    m_printer.reset();
}

void QtWebEngine::finishPrinting()
{
    // The engine cannot let a page go while it still renders it for a printer: the window
    // waits for the print to end (it takes a moment), as it would for a message box.
    if (!m_printer || !m_view)
        return;
    QEventLoop wait;
    connect(m_view, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kPrintEndWaitMs, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

QWebEnginePage *QtWebEngine::page() const
{
    return m_page;
}

QWidget *QtWebEngine::widget()
{
    return m_view;
}

void QtWebEngine::queued(std::function<void()> emitter)
{
    // Engine callbacks may run inside the engine; the windows get their events from the
    // event loop, in order, where a modal box cannot upset the engine.
    QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

void QtWebEngine::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_busy = true;
        m_loadExpected = false;
        m_reportedScriptError = false;
        m_dialogsStopped = false;
        queued([this] { emit DownloadBegin(); });
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_busy = false;
        queued([this] { emit DownloadComplete(); });
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_busy = false;
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400) {
            const QString url = addressOf(info.url());
            const int code = info.errorCode();
            queued([this, url, code] {
                emit DownloadComplete();
                emit NavigateError(url, code);
            });
            return;
        }
        queued([this, url = addressOf(info.url())] {
            emit DownloadComplete();
            emit DocumentComplete(url);
        });
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        m_busy = false;
        int code = info.errorCode();
        if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain && code > 0)
            code = -code;
        if (code == 0)
            code = -2; // a failure the engine gave no number for
        const QString url = addressOf(info.url());
        if (code == kAbortedByEngine) {
            queued([this] { emit DownloadComplete(); });
            return;
        }
        queued([this, url, code] {
            emit DownloadComplete();
            emit NavigateError(url, code);
        });
        return;
    }
    }
}

void QtWebEngine::onRendererGone(int)
{
    m_busy = false;
    const QString address = LocationURL();
    showInline(QStringLiteral("about:blank"), crashNotice(address));
}

namespace {
// "about:" followed by any text shows that text as a page, apart from the engine's own page.
bool isInlinePage(const QString &address)
{
    return address.startsWith(QLatin1String("about:"), Qt::CaseInsensitive)
        && address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0;
}

// Text such as "www.example.org" or "localhost:8080/x": a host without a scheme, which the
// address bar of any browser completes with "http://".
bool namesHostWithoutScheme(const QString &address)
{
    static const QRegularExpression hostAndPort(QStringLiteral("^[A-Za-z0-9.-]+:[0-9]+(/.*)?$"));
    const QUrl parsed(address);
    return (parsed.scheme().isEmpty() || hostAndPort.match(address).hasMatch()) && !address.trimmed().isEmpty()
        && !address.startsWith(QLatin1Char('/')) && !address.startsWith(QLatin1Char('.'));
}
} // namespace

QUrl QtWebEngine::urlFor(const QString &address)
{
    if (isInlinePage(address))
        return {}; // handled by showInline
    const QFileInfo file(address);
    if (!address.isEmpty() && (address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1String("./")))
        && file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    if (namesHostWithoutScheme(address)) {
        const QUrl fixed = QUrl::fromUserInput(address);
        if (fixed.isValid() && !fixed.host().isEmpty())
            return fixed;
    }
    return QUrl(address);
}

namespace {
// The engine refuses, without a word, an address longer than this in its encoded form.
constexpr qsizetype kMaxEncodedAddress = 2 * 1024 * 1024;

bool loadable(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.toEncoded().size() > kMaxEncodedAddress)
        return false;
    const QString scheme = url.scheme();
    const bool needsHost = scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("ftp") || scheme == QLatin1String("ws") || scheme == QLatin1String("wss");
    return !needsHost || !url.host().isEmpty();
}
} // namespace

void QtWebEngine::showInline(const QString &address, const QString &html)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    inlinePages().put(token, html.toUtf8());
    m_inlineAddresses.insert(token, address);
    dropUnreachableInlinePages(token);
    load(QUrl(QString::fromLatin1(kInlineScheme) + QStringLiteral("://page/") + token));
}

void QtWebEngine::Navigate(const QString &address)
{
    const int navigation = ++m_navigation;
    if (isInlinePage(address)) {
        showInline(address, address.mid(6));
        return;
    }
    if (address.isEmpty() || address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    const QUrl url = urlFor(address);
    if (!loadable(url) && handlesNavigateError()) {
        // The engine would quietly show an empty page; the window is told instead.
        queued([this, address, navigation] {
            if (navigation == m_navigation) // not replaced by a later navigation meanwhile
                emit NavigateError(address, kInvalidUrl);
        });
        return;
    }
    load(url);
}

void QtWebEngine::load(const QUrl &url)
{
    m_page->load(url);
    expectLoad();
}

void QtWebEngine::expectLoad()
{
    // Busy from the moment the call returns: the engine reports the start a little later.
    // A move within the same page starts no load at all; the address changing ends the wait,
    // and so does a second with no start reported.
    m_loadExpected = true;
    m_expectedSince.start();
    QTimer::singleShot(kLoadStartWaitMs, this, [this] {
        if (m_loadExpected && m_expectedSince.hasExpired(kLoadStartWaitMs - 1))
            m_loadExpected = false;
    });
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
    expectLoad();
}

void QtWebEngine::GoForward()
{
    if (!m_page->history()->canGoForward())
        fail(ErrInvalidCall);
    m_page->triggerAction(QWebEnginePage::Forward);
    expectLoad();
}

void QtWebEngine::GoHome()
{
    Navigate(engineprofile::homePage());
}

void QtWebEngine::GoSearch()
{
    Navigate(engineprofile::searchPage());
}

void QtWebEngine::Refresh()
{
    m_page->triggerAction(QWebEnginePage::Reload);
    if (!m_page->url().isEmpty())
        expectLoad();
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

void QtWebEngine::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void QtWebEngine::ExecWB(int command, int option)
{
    if (command != ExecPrint)
        fail(ErrInvalidCall);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(LocationName());
    if (option == ExecPromptUser && !fileDialogs().printDialog(m_view, printer.get()))
        return;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // A PDF file chosen in the dialog gets the engine's own PDF, with real text in it,
        // instead of pictures of the pages.
        m_page->printToPdf(printer->outputFileName(), printer->pageLayout());
        return;
    }
    if (m_printer)
        fail(ErrInvalidCall); // the view prints on one printer at a time
    m_printer = std::move(printer);
    connect(m_view, &QWebEngineView::printFinished, this, [this](bool) { m_printer.reset(); },
            Qt::SingleShotConnection);
    m_view->print(m_printer.get());
}

QString QtWebEngine::addressOf(const QUrl &url) const
{
    if (url.scheme() == QLatin1String(kInlineScheme))
        return m_inlineAddresses.value(url.path().mid(1), QStringLiteral("about:blank"));
    return url.toString();
}

void QtWebEngine::dropUnreachableInlinePages(const QString &keep)
{
    // An inline page stays while the page's history can still go back or forward to it.
    QSet<QString> reachable{keep};
    const QList<QWebEngineHistoryItem> items = m_page->history()->items();
    for (const QWebEngineHistoryItem &item : items) {
        if (item.url().scheme() == QLatin1String(kInlineScheme))
            reachable.insert(item.url().path().mid(1));
    }
    if (m_page->url().scheme() == QLatin1String(kInlineScheme))
        reachable.insert(m_page->url().path().mid(1));
    if (m_page->requestedUrl().scheme() == QLatin1String(kInlineScheme))
        reachable.insert(m_page->requestedUrl().path().mid(1));
    for (auto it = m_inlineAddresses.begin(); it != m_inlineAddresses.end();) {
        if (reachable.contains(it.key())) {
            ++it;
            continue;
        }
        inlinePages().drop(it.key());
        it = m_inlineAddresses.erase(it);
    }
}

QString QtWebEngine::LocationURL() const
{
    return m_page ? addressOf(m_page->url()) : QString();
}

QString QtWebEngine::LocationName() const
{
    if (!m_page)
        return {};
    if (m_page->url().scheme() == QLatin1String(kInlineScheme) && m_page->title().startsWith(QLatin1String(kInlineScheme)))
        return LocationURL();
    return m_page->title();
}

WebEngine *newQtWebEngine(QWidget *parent)
{
    return new QtWebEngine(parent);
}

} // namespace zarvo
