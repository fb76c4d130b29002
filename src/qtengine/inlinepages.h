#pragma once
// Pages given as HTML ("about:" followed by the page) are served from memory under a scheme of
// our own, so that no length limit of an address applies. One store for every engine of the
// process, each page under a token of its own; each engine keeps its pages while its history
// can still reach them.

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEnginePage;

namespace zarvo {

class InlinePages final : public QWebEngineUrlSchemeHandler
{
public:
    void put(const QString &token, const QByteArray &html) { m_pages.insert(token, html); }
    void drop(const QString &token) { m_pages.remove(token); }

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QHash<QString, QByteArray> m_pages;
};

// Registers the inline pages' scheme; must run before the application object exists.
void registerInlinePageScheme();

// The inline pages of one engine's page.
class EngineInlinePages
{
public:
    explicit EngineInlinePages(InlinePages &store)
        : m_store(&store)
    {
    }
    ~EngineInlinePages();
    EngineInlinePages(const EngineInlinePages &) = delete;
    EngineInlinePages &operator=(const EngineInlinePages &) = delete;

    // Stores html as the page shown for address and returns the URL that loads it. Pages the
    // history of page can no longer reach go.
    QUrl add(const QString &address, const QString &html, const QWebEnginePage &page);
    // The address a window shows for a URL the page loaded.
    QString addressOf(const QUrl &url) const;

private:
    void dropUnreachable(const QString &keep, const QWebEnginePage &page);

    QPointer<InlinePages> m_store;
    QHash<QString, QString> m_addresses; // token -> address as navigated
};

} // namespace zarvo
