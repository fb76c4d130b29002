#include "inlinepages.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace zarvo {

void InlinePages::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString token = job->requestUrl().path().mid(1);
    const auto it = m_pages.constFind(token);
    if (it == m_pages.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(*it);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}

InlinePages &inlinePages()
{
    static auto *pages = new InlinePages;
    return *pages;
}

void registerEngineSchemes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kInlineScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// Runs before main: the schemes must be known before the application object exists.
static const bool kSchemesRegistered = [] {
    registerEngineSchemes();
    return true;
}();

} // namespace zarvo
