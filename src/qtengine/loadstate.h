#pragma once
// Where the page's loading stands, told as the windows hear it: the start and end of each
// load, its progress, a finished document or a failed navigation. Busy from the moment a load
// is asked for; a count of navigations lets a late report of a replaced one go. A navigation
// that ends with no new document (a download, a stop) ends as a finished load of the page on
// screen. A renderer that
// dies leaves a notice in the page, never a reload.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWebEngineLoadingInfo;

namespace zarvo {

class EngineInlinePages;
class QtEnginePage;

class LoadState final : public QObject
{
    Q_OBJECT
public:
    LoadState(QtEnginePage *page, EngineInlinePages &inlinePages, QObject *parent);

    bool busy() const { return m_busy || m_loadExpected; }

    // A new navigation takes the place of any before it; returns its number.
    int beginNavigation() { return ++m_navigation; }
    bool isCurrent(int navigation) const { return navigation == m_navigation; }

    // Loads url and counts as busy until the engine reports the load.
    void load(const QUrl &url);
    // Loads the inline page html, shown under address.
    void loadInline(const QString &address, const QString &html);
    // Busy from now on: the engine reports the start of what was asked a little later.
    void expectLoad();
    // The user chose to stay on the page: what was asked starts no load.
    void loadRefused() { m_loadExpected = false; }

signals:
    // Raised from the engine's callbacks; the engine hands them on queued.
    void loadStarted();
    void loadFinished();
    void progressChange(int Progress, int ProgressMax);
    void documentComplete(const QString &URL);
    void navigateError(const QString &URL, int StatusCode);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void endWithoutNewDocument();
    void onRendererGone();

    QPointer<QtEnginePage> m_page;
    EngineInlinePages &m_inlinePages;
    bool m_busy = false;
    bool m_loadExpected = false; // a load was asked for and the engine has not reported its start
    QElapsedTimer m_expectedSince;
    int m_navigation = 0;
};

} // namespace zarvo
