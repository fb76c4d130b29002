#include "enginepage.h"

#include "forms/ui.h"
#include "pagepermissions.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace zarvo {
namespace {

QString origin(const QUrl &url)
{
    return url.host().isEmpty() ? url.toString() : url.host();
}

// The engine asks whether to leave a page whose "beforeunload" handler wants it through the
// page's confirm dialog, with a text of its own in Qt's translation.
bool isLeaveQuestion(const QString &text)
{
    return text
        == QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

QString subjectText(const QSslCertificate &certificate)
{
    const QString name = certificate.subjectDisplayName();
    return name.isEmpty() ? QString::fromLatin1(certificate.serialNumber()) : name;
}

} // namespace

std::optional<int> answerClientCertificate(PageDialogs &dialogs, const ClientCertificateRequest &request)
{
    if (!request.pageOpen || request.silent)
        return std::nullopt;
    const std::optional<int> chosen = dialogs.chooseClientCertificate(request.view, request.host, request.subjects);
    if (!chosen || *chosen < 0 || *chosen >= request.subjects.size())
        return std::nullopt;
    return chosen;
}

QtEnginePage::QtEnginePage(QWebEngineProfile *profile, PageDialogs &dialogs, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_dialogs(dialogs)
    , m_permissions(new PagePermissions(this))
{
    connect(this, &QWebEnginePage::certificateError, this, &QtEnginePage::askCertificate);
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *auth) { askLogin(url, auth, QString(), false); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *auth, const QString &host) { askLogin(url, auth, host, true); });
    connect(this, &QWebEnginePage::selectClientCertificate, this, &QtEnginePage::askClientCertificate);
    // A request nobody answers stays pending for the page's life. The program keeps no
    // protocol handlers, gives no page the user's files and no storage beyond the usual.
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this, [](QWebEngineQuotaRequest request) { request.reject(); });
    // Without this the engine refuses every request to share the screen without asking.
    settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
    connect(this, &QWebEnginePage::featurePermissionRequested, m_permissions, &PagePermissions::request);
    connect(this, &QWebEnginePage::featurePermissionRequestCanceled, m_permissions, &PagePermissions::cancel);
    // A request of the document that goes is answered as it goes.
    connect(this, &QWebEnginePage::loadStarted, m_permissions, &PagePermissions::documentLeaves);
    connect(this, &QWebEnginePage::loadFinished, m_permissions, &PagePermissions::navigationEnded);
}

QtEnginePage::~QtEnginePage()
{
    // The engine still runs here: a request still open gets its answer.
    m_permissions->documentLeaves();
}

void QtEnginePage::newDocument()
{
    m_reportedScriptError = false;
    m_dialogsStopped = false;
}

QWidget *QtEnginePage::view() const
{
    return QWebEngineView::forPage(this);
}

void QtEnginePage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (dialogsAllowed())
        m_dialogs.alert(view(), origin(securityOrigin), msg, &m_dialogsStopped);
}

bool QtEnginePage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    if (isLeaveQuestion(msg))
        return askToLeave();
    return dialogsAllowed() && m_dialogs.confirm(view(), origin(securityOrigin), msg, &m_dialogsStopped);
}

// A silent page, or one whose dialogs the user has stopped, is left without asking. The page
// can raise this question itself, in a loop: the box offers to stop its dialogs, the leave
// question among them.
bool QtEnginePage::askToLeave()
{
    const QPointer<QtEnginePage> self(this);
    bool leave = true;
    if (dialogsAllowed()) {
        emit leaveAsked();
        bool stop = false;
        leave = m_dialogs.leavePage(view(), &stop);
        if (self && stop)
            m_dialogsStopped = true;
    }
    if (self)
        emit leaveAnswered(leave);
    return leave;
}

bool QtEnginePage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                    QString *result)
{
    if (!dialogsAllowed())
        return false;
    const auto answer = m_dialogs.prompt(view(), origin(securityOrigin), msg, defaultValue, &m_dialogsStopped);
    if (!answer)
        return false;
    *result = *answer;
    return true;
}

void QtEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                            int lineNumber, const QString &sourceID)
{
    // The system control reported script errors in a dialog; one per page is enough.
    if (level != ErrorMessageLevel || !dialogsAllowed() || m_reportedScriptError)
        return;
    if (!message.startsWith(QLatin1String("Uncaught")))
        return;
    m_reportedScriptError = true;
    QPointer<QtEnginePage> self(this);
    QTimer::singleShot(0, this, [self, message, lineNumber, sourceID] {
        if (self)
            self->m_dialogs.scriptError(self->view(), sourceID, lineNumber, message);
    });
}

void QtEnginePage::askCertificate(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError copy = error;
    if (m_silent || !copy.isOverridable()) {
        copy.rejectCertificate();
        return;
    }
    // Answered from the event loop, not inside the engine's callback.
    copy.defer();
    QPointer<QtEnginePage> self(this);
    // Without a context object, so that a page gone meanwhile still gets its refusal.
    QTimer::singleShot(0, [self, copy]() mutable {
        if (!self) {
            copy.rejectCertificate();
            return;
        }
        if (self->m_dialogs.acceptCertificate(self->view(), copy.url().host(), copy.description()))
            copy.acceptCertificate();
        else
            copy.rejectCertificate();
    });
}

void QtEnginePage::askClientCertificate(QWebEngineClientCertificateSelection selection)
{
    if (m_silent) {
        selection.selectNone();
        return;
    }
    // Answered from the event loop, not inside the engine's callback; without a context object,
    // so that the server gets its answer even when the page has gone meanwhile.
    QPointer<QtEnginePage> self(this);
    QTimer::singleShot(0, [self, dialogs = &m_dialogs, selection]() mutable {
        const QList<QSslCertificate> offered = selection.certificates();
        ClientCertificateRequest request;
        request.pageOpen = !self.isNull();
        request.silent = self && self->m_silent;
        request.view = self ? self->view() : nullptr;
        request.host = selection.host().host();
        for (const QSslCertificate &certificate : offered)
            request.subjects.append(subjectText(certificate));
        const std::optional<int> chosen = answerClientCertificate(*dialogs, request);
        // A window closed while the user chose takes its page along: the server gets none.
        if (chosen && self)
            selection.select(offered.at(*chosen));
        else
            selection.selectNone();
    });
}

void QtEnginePage::askLogin(const QUrl &url, QAuthenticator *auth, const QString &proxyHost, bool proxy)
{
    // A page whose dialogs the user stopped asks for no login either: one that asks in a loop
    // would hold the window with one modal dialog after another.
    if (!dialogsAllowed()) {
        *auth = QAuthenticator(); // cancels the request
        return;
    }
    const auto answer = m_dialogs.login(view(), proxyHost.isEmpty() ? url.host() : proxyHost, auth->realm(),
                                            proxy, &m_dialogsStopped);
    if (!answer) {
        *auth = QAuthenticator();
        return;
    }
    auth->setUser(answer->user);
    auth->setPassword(answer->password);
}

} // namespace zarvo
