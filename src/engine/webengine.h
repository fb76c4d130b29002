#pragma once
// The web browser engine as the windows see it: operations, properties and events, with no
// engine header in sight. The Qt WebEngine implementation and the tests' scripted fake both
// implement it.

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace zarvo {

class PermissionRequest;
class SitePermissions;

class WebEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The widget that shows the pages; the window places and sizes it.
    virtual QWidget *widget() = 0;

    // Opens an address as it stands: "about:" followed by HTML shows that HTML, a local file
    // name opens the file, any other text goes to the engine unchanged.
    virtual void Navigate(const QString &address) = 0;
    // Fail with error 5 when there is no page in that direction.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    // Prints the current page; askUser shows the print dialog first.
    virtual void print(bool askUser) = 0;

    virtual QString LocationURL() const = 0;
    virtual QString LocationName() const = 0;
    virtual bool Busy() const = 0;
    virtual bool Silent() const = 0;
    virtual void setSilent(bool silent) = 0;

    // The page's zoom factor: 1.0 shows it at 100 %.
    virtual double zoomFactor() const = 0;
    virtual void setZoomFactor(double factor) = 0;

    // Looks for a text in the page, marks every match and moves to the next one (or the
    // previous one); the same text again moves on. An empty text clears the marks. done, when
    // set, gets the number of the current match (from 1; 0 when there is none) and the number
    // of matches.
    using FindDone = std::function<void(int activeMatch, int matches)>;
    virtual void findText(const QString &text, bool backward, bool caseSensitive, FindDone done) = 0;

    // Asks the page whether it may close: its "beforeunload" handler runs and may have the user
    // asked whether to leave it. True when it may; a page that gives no answer within a bounded
    // time may too. Once the session has ended, or while the page is silent, nothing is asked.
    virtual bool mayClose() { return true; }

    // A page shown on the whole screen (a video, a presentation) at its own request, in a
    // window of its own over the one that holds the engine, which stays as it is.
    virtual bool isFullScreen() const { return false; }
    // Brings the page back into its window.
    virtual void exitFullScreen() {}
    // The window that shows the page on the whole screen, while it does.
    virtual QWidget *fullScreenWidget() const { return nullptr; }

    // The answers to the sites' questions that the engine's profile keeps; nullptr keeps none.
    virtual SitePermissions *sitePermissions() const { return nullptr; }

    // A page asks for a new window. The handler returns the engine that takes the request, or
    // nullptr when none does; it is called synchronously, inside the engine's request.
    using NewWindowHandler = std::function<WebEngine *()>;
    void setNewWindowHandler(NewWindowHandler handler) { m_newWindow = std::move(handler); }
    // What the engine does by itself for a window that does not handle the request: the
    // program opens the page in a new window of its own. The windows' engines get it as they
    // are made.
    void setFallbackNewWindowHandler(NewWindowHandler handler) { m_fallbackNewWindow = std::move(handler); }

signals:
    // A page load starts; it has ended, with or without a new document.
    void loadStarted();
    void loadFinished();
    void ProgressChange(int Progress, int ProgressMax);
    void DocumentComplete(const QString &URL);
    void NavigateError(const QString &URL, int StatusCode);
    // The page's title has changed (also after its load has finished).
    void TitleChange(const QString &Text);
    // The page has gone onto the whole screen, or come back.
    void fullScreenChanged(bool fullScreen);
    // The page asks for a permission (engine/permissionrequest.h), from the event loop. A
    // request nobody takes is refused; one of a document that has gone meanwhile is withdrawn.
    void permissionRequested(zarvo::PermissionRequest *request);
    // The document shown goes (a navigation begins, the page goes): what was granted to it
    // ends with it.
    void documentLeft();

protected:
    // Runs the new-window handler; returns the engine that takes the request, or nullptr.
    WebEngine *requestNewWindow()
    {
        if (m_newWindow)
            return m_newWindow();
        return m_fallbackNewWindow ? m_fallbackNewWindow() : nullptr;
    }

private:
    NewWindowHandler m_newWindow;
    NewWindowHandler m_fallbackNewWindow;
};

// Makes the engine of a window (forms/forms.h installs and calls one).
using WebEngineFactory = std::function<WebEngine *(QWidget *parent)>;

} // namespace zarvo
