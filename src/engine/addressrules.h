#pragma once
// What an address text becomes on its way to the engine, and the way back from a loaded URL to
// the address a window shows. Nothing here needs the engine, so the rules can be read (and
// tested) in one place.

#include <QHash>
#include <QString>
#include <QUrl>
#include <functional>

namespace zarvo::addressrules {

// Pages given as HTML ("about:" followed by the page) are served from memory under this scheme,
// so that no length limit of an address applies.
inline constexpr char kInlineScheme[] = "zarvo-about";

// "about:" followed by any text shows that text as a page, apart from the engine's own blank page.
bool isInlinePage(const QString &address);
// The HTML of such an address: everything after "about:".
QString inlineHtml(const QString &address);
// An empty address and "about:blank" (in any case) show the engine's blank page.
bool isBlankPage(const QString &address);

// The absolute name of an existing local file, or an empty text when there is none.
using FindFile = std::function<QString(const QString &name)>;
QString existingFile(const QString &name);

// The URL the engine loads for an address that is neither an inline nor the blank page: a name
// starting with "/" or "./" of an existing file opens that file, a host without a scheme
// ("www.example.org", "localhost:8080/x") gets "http://", any other text is passed on unchanged.
QUrl urlFor(const QString &address, const FindFile &findFile = existingFile);

// False for what the engine would refuse without a word: an invalid or relative URL, one that
// needs a host and has none, one too long in its encoded form.
bool engineCanLoad(const QUrl &url);

// The address of the inline page stored under token, and the way back.
QUrl inlinePageUrl(const QString &token);
// The token of an inline page's URL, or an empty text for any other URL.
QString inlineToken(const QUrl &url);

// The address a window shows for a loaded URL: for an inline page the address it was opened
// under (inlineAddresses maps token to address; "about:blank" when the token is unknown), for
// any other URL its text.
QString addressOf(const QUrl &url, const QHash<QString, QString> &inlineAddresses);

// The title a window shows: an inline page without a title of its own is named by its address.
QString titleOf(const QUrl &url, const QString &title, const QString &address);

} // namespace zarvo::addressrules
