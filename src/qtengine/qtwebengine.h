#pragma once
// The engine over Qt WebEngine: its operations, properties and events for one page. The
// profile it shares with every other page is in engineprofile.h, the pages given as HTML in
// inlinepages.h.

#include "inlinepages.h"
#include "engine/webengine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>
#include <memory>

class QWebEngineView;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineLoadingInfo;
class QPrinter;

namespace zarvo {

class QtEnginePage;

class QtWebEngine final : public WebEngine
{
    Q_OBJECT
public:
    explicit QtWebEngine(QWidget *parent);
    ~QtWebEngine() override;

    QWidget *widget() override;
    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;
    void ExecWB(int command, int option) override;
    QString LocationURL() const override;
    QString LocationName() const override;
    bool Busy() const override { return m_busy || m_loadExpected; }
    bool Silent() const override { return m_silent; }
    void setSilent(bool silent) override { m_silent = silent; }
    double zoomFactor() const override;
    void setZoomFactor(double factor) override;
    void findText(const QString &text, bool backward, bool caseSensitive, FindDone done) override;

    QWebEngineView *view() const { return m_view; }
    QWebEnginePage *page() const;

    // Deletes the page while the view that shows it still exists; the view calls this as it
    // goes, the engine as it goes, whichever Qt deletes first.
    void releasePage();
    // Waits, for a bounded time, until a running print has ended.
    void finishPrinting();

    // Converts an address text into what the engine loads. "about:" + HTML is served from
    // memory under a scheme of our own, so no size limit applies.
    QUrl urlFor(const QString &address);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void load(const QUrl &url);
    void expectLoad();
    bool handlesNavigateError() const;
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onRendererGone(int status);
    void showInline(const QString &address, const QString &html);
    void queued(std::function<void()> emitter);

    QString addressOf(const QUrl &url) const;
    void dropUnreachableInlinePages(const QString &keep);

    // The view and the engine are siblings in the window; Qt may delete either first.
    QPointer<QWebEngineView> m_view;
    QPointer<QtEnginePage> m_page;
    std::unique_ptr<QPrinter> m_printer; // the printer while the view prints on it
    bool m_busy = false;
    bool m_loadExpected = false; // a load was asked for and the engine has not reported its start
    QElapsedTimer m_expectedSince;
    bool m_silent = false;
    bool m_reportedScriptError = false;
    int m_navigation = 0; // counts navigations, so a late report of a replaced one is dropped
    bool m_dialogsStopped = false; // the user asked for no further dialogs of this page
    QHash<QString, QString> m_inlineAddresses; // token -> address as navigated

    friend class QtEnginePage;
};

// The factory that makes Qt WebEngine engines.
WebEngine *newQtWebEngine(QWidget *parent);

} // namespace zarvo
