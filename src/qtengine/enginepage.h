#pragma once
// The engine's page: what it asks of the user (script dialogs, logins, certificates, client
// certificates, a site's questions for permissions) goes through the program's dialogs, or
// nowhere while the page is silent.

#include <QStringList>
#include <QWebEnginePage>
#include <optional>

class QAuthenticator;
class QWebEngineClientCertificateSelection;

namespace zarvo {

class PageDialogs;
class PagePermissions;

// A server asks for a certificate of the user's.
struct ClientCertificateRequest
{
    bool pageOpen = true; // false once the page is gone
    bool silent = false;
    QWidget *view = nullptr;
    QString host;
    QStringList subjects; // of the certificates on offer
};
// The position of the certificate the server gets, or nullopt for none. A silent page asks
// nothing and sends none, and so does a page that is gone by the time it could ask.
std::optional<int> answerClientCertificate(PageDialogs &dialogs, const ClientCertificateRequest &request);

class QtEnginePage final : public QWebEnginePage
{
    Q_OBJECT
public:
    // The page's dialogs are shown through dialogs, which outlives the page.
    QtEnginePage(QWebEngineProfile *profile, PageDialogs &dialogs, QObject *parent);
    ~QtEnginePage() override;

    // Silent keeps every dialog of the page away.
    bool silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // A new document begins: its dialogs are allowed again and its first script error is
    // reported again.
    void newDocument();

    // The page's requests for permissions, raised to the window that shows the page.
    PagePermissions *permissions() const { return m_permissions; }

signals:
    // The engine got the answer to a request for a permission, whoever gave it.
    void permissionAnswered(const QUrl &origin, QWebEnginePage::Feature feature, bool granted);
    // The page's "beforeunload" handler wants the user asked whether to leave it (for a
    // navigation, or a request to close): the question is open; it has been answered.
    void leaveAsked();
    void leaveAnswered(bool leave);

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    QWidget *view() const;
    bool dialogsAllowed() const { return !m_silent && !m_dialogsStopped; }
    bool askToLeave();
    void askCertificate(const QWebEngineCertificateError &error);
    void askLogin(const QUrl &url, QAuthenticator *auth, const QString &proxyHost, bool proxy);
    void askClientCertificate(QWebEngineClientCertificateSelection selection);

    bool m_silent = false;
    bool m_dialogsStopped = false; // the user asked for no further dialogs of this page
    bool m_reportedScriptError = false;
    PageDialogs &m_dialogs;
    PagePermissions *m_permissions;
};

} // namespace zarvo
