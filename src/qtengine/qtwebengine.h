#pragma once
// The engine over Qt WebEngine: its operations, properties and events for one page. The jobs
// are objects of their own: the page with its dialogs (enginepage.h), the load state
// (loadstate.h), printing (printing.h) and the inline pages (inlinepages.h); what every engine
// shares is the context (enginecontext.h).

#include "engine/webengine.h"
#include "inlinepages.h"

#include <QPointer>
#include <functional>
#include <QWebEngineView>

class QWebEnginePage;
class QWebEngineNewWindowRequest;

namespace zarvo {
namespace core {
class FileLayer;
}

class EngineFullScreen;
class EnginePrinting;
class LoadState;
class QtEngineContext;
class QtEnginePage;

class QtWebEngine final : public WebEngine
{
    Q_OBJECT
public:
    QtWebEngine(QtEngineContext &context, QWidget *parent);
    ~QtWebEngine() override;

    QWidget *widget() override;
    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;
    void print(bool askUser) override;
    QString LocationURL() const override;
    QString LocationName() const override;
    bool Busy() const override;
    bool Silent() const override;
    void setSilent(bool silent) override;
    double zoomFactor() const override;
    void setZoomFactor(double factor) override;
    void findText(const QString &text, bool backward, bool caseSensitive, FindDone done) override;
    bool mayClose() override;
    bool isFullScreen() const override;
    void exitFullScreen() override;
    QWidget *fullScreenWidget() const override;
    SitePermissions *sitePermissions() const override { return m_sitePermissions; }

    QWebEngineView *view() const { return m_view; }
    QWebEnginePage *page() const;

    // Deletes the page while the view that shows it still exists; the view calls this as it
    // goes, the engine as it goes, whichever Qt deletes first.
    void releasePage();
    // Waits, for a bounded time, until a running print has ended.
    void finishPrinting();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    bool handlesNavigateError() const;
    void takeNewWindowRequest(QWebEngineNewWindowRequest &request);
    void raisePermissionRequest(PermissionRequest *request);

    // The view and the engine are siblings in the window; Qt may delete either first.
    QPointer<QWebEngineView> m_view;
    QPointer<QtEnginePage> m_page;
    EngineInlinePages m_inlinePages;
    LoadState *m_load;
    EnginePrinting *m_printing;
    EngineFullScreen *m_fullScreen;
    SitePermissions *m_sitePermissions;
    const core::FileLayer &m_disk; // the home page's fallback lives in the program's folder
    std::function<bool()> m_sessionEnded;
};

} // namespace zarvo
