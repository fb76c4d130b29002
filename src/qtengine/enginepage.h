#pragma once
// The engine's page: what it asks of the user (script dialogs, logins, certificates) goes
// through the program's dialogs, or nowhere while the page is silent.

#include <QWebEnginePage>

class QAuthenticator;

namespace zarvo {

class QtEnginePage final : public QWebEnginePage
{
    Q_OBJECT
public:
    QtEnginePage(QWebEngineProfile *profile, QObject *parent);

    // Silent keeps every dialog of the page away.
    bool silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // A new document begins: its dialogs are allowed again and its first script error is
    // reported again.
    void newDocument();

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
    void askCertificate(const QWebEngineCertificateError &error);
    void askLogin(const QUrl &url, QAuthenticator *auth, const QString &proxyHost, bool proxy);

    bool m_silent = false;
    bool m_dialogsStopped = false; // the user asked for no further dialogs of this page
    bool m_reportedScriptError = false;
};

} // namespace zarvo
