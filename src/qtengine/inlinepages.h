#pragma once
// Pages given as HTML ("about:" followed by the page) are served from memory under a scheme of
// our own, so that no length limit of an address applies. One store for every engine of the
// process, each page under a token of its own.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace zarvo {

constexpr char kInlineScheme[] = "zarvo-about";

class InlinePages final : public QWebEngineUrlSchemeHandler
{
public:
    void put(const QString &token, const QByteArray &html) { m_pages.insert(token, html); }
    void drop(const QString &token) { m_pages.remove(token); }

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QHash<QString, QByteArray> m_pages;
};

InlinePages &inlinePages();

// Registers the URL schemes the engine needs; must run before the application object exists.
void registerEngineSchemes();

} // namespace zarvo
