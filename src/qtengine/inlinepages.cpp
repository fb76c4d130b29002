/*
 * Serves HTML held in memory through URLs that carry a random token. add() puts the page into the
 * shared InlinePages store, notes its address under the token and returns the URL; when the engine
 * loads that URL, requestStarted() finds the HTML by the same token. Each EngineInlinePages drops
 * its own tokens from the store, on add() when out of reach and the rest when destroyed.
 */
#include "inlinepages.h"

#include "engine/addressrules.h"
#include "urlschemes.h"

#include <QSet>
#include <QUuid>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestJob>

namespace zarvo {

void InlinePages::requestStarted(QWebEngineUrlRequestJob *job)
{
    const auto it = m_pages.constFind(addressrules::inlineToken(job->requestUrl()));
    if (it == m_pages.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    urlschemes::reply(job, QByteArrayLiteral("text/html;charset=utf-8"), *it);
}

void registerInlinePageScheme()
{
    urlschemes::registerLocalScheme(addressrules::kInlineScheme);
}

EngineInlinePages::~EngineInlinePages()
{
    // The store is shared and may be gone first; the QPointer is null then.
    if (!m_store)
        return;
    for (auto it = m_addresses.constBegin(); it != m_addresses.constEnd(); ++it)
        m_store->drop(it.key());
}

QUrl EngineInlinePages::add(const QString &address, const QString &html, const QWebEnginePage &page)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (m_store)
        m_store->put(token, html.toUtf8());
    m_addresses.insert(token, address);
    // The new page is not in the history yet, so its token is passed as the one to keep.
    dropUnreachable(token, page);
    return addressrules::inlinePageUrl(token);
}

QString EngineInlinePages::addressOf(const QUrl &url) const
{
    return addressrules::addressOf(url, m_addresses);
}

void EngineInlinePages::dropUnreachable(const QString &keep, const QWebEnginePage &page)
{
    // An inline page stays while the page's history can still go back or forward to it.
    QSet<QString> reachable{keep};
    const QList<QWebEngineHistoryItem> items = page.history()->items();
    for (const QWebEngineHistoryItem &item : items)
        reachable.insert(addressrules::inlineToken(item.url()));
    // The current and the requested URL count too, as a load under way may have no history entry
    // yet.
    reachable.insert(addressrules::inlineToken(page.url()));
    reachable.insert(addressrules::inlineToken(page.requestedUrl()));
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        if (reachable.contains(it.key())) {
            ++it;
            continue;
        }
        if (m_store)
            m_store->drop(it.key());
        it = m_addresses.erase(it);
    }
}

} // namespace zarvo
