#include "loadstate.h"

#include "engine/htmlpage.h"
#include "enginepage.h"
#include "inlinepages.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>

namespace zarvo {
namespace {

constexpr int kAbortedByEngine = -3; // a navigation that turned into a download, or was replaced
constexpr int kLoadStartWaitMs = 1000;

QString crashNotice(const QString &address)
{
    htmlpage::Page page;
    page.utf8 = true;
    page.title = QStringLiteral("Seite abgestürzt");
    page.bodyAttributes = QStringLiteral("style=\"font-family:sans-serif;margin:20px\"");
    page.body = QStringLiteral("<h2>Die Darstellung dieser Seite ist abgestürzt.</h2>"
                               "<p>Das Fenster bleibt geöffnet. Die Seite wird nicht von selbst neu geladen.</p>"
                               "<p><a href=\"")
        + htmlpage::escaped(address) + QStringLiteral("\">Seite neu laden</a></p>");
    return htmlpage::html(page);
}

} // namespace

LoadState::LoadState(QtEnginePage *page, EngineInlinePages &inlinePages, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_inlinePages(inlinePages)
{
    connect(page, &QWebEnginePage::loadingChanged, this, &LoadState::onLoadingChanged);
    connect(page, &QWebEnginePage::urlChanged, this, [this] { m_loadExpected = false; });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { emit progressChange(progress, 100); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    onRendererGone();
            });
}

void LoadState::load(const QUrl &url)
{
    m_page->load(url);
    expectLoad();
}

void LoadState::loadInline(const QString &address, const QString &html)
{
    load(m_inlinePages.add(address, html, *m_page));
}

void LoadState::expectLoad()
{
    // A move within the same page starts no load at all; the address changing ends the wait,
    // and so does a second with no start reported.
    m_loadExpected = true;
    m_expectedSince.start();
    QTimer::singleShot(kLoadStartWaitMs, this, [this] {
        if (m_loadExpected && m_expectedSince.hasExpired(kLoadStartWaitMs - 1))
            m_loadExpected = false;
    });
}

void LoadState::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_busy = true;
        m_loadExpected = false;
        m_page->newDocument();
        emit loadStarted();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_busy = false;
        emit loadFinished();
        endWithoutNewDocument();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus: {
        m_busy = false;
        const QString url = m_inlinePages.addressOf(info.url());
        emit loadFinished();
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400)
            emit navigateError(url, info.errorCode());
        else
            emit documentComplete(url);
        return;
    }
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        m_busy = false;
        int code = info.errorCode();
        if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain && code > 0)
            code = -code;
        if (code == 0)
            code = -2; // a failure the engine gave no number for
        emit loadFinished();
        if (code == kAbortedByEngine)
            endWithoutNewDocument();
        else
            emit navigateError(m_inlinePages.addressOf(info.url()), code);
        return;
    }
    }
}

void LoadState::endWithoutNewDocument()
{
    // A navigation that became a download, or was stopped, leaves the page on screen as it was:
    // the window hears what a finished load of that page tells, or it would wait for ever. One
    // replaced by a later navigation waits for that one instead.
    if (m_loadExpected)
        return;
    emit progressChange(100, 100);
    emit documentComplete(m_inlinePages.addressOf(m_page->url()));
}

void LoadState::onRendererGone()
{
    m_busy = false;
    loadInline(QStringLiteral("about:blank"), crashNotice(m_inlinePages.addressOf(m_page->url())));
}

} // namespace zarvo
