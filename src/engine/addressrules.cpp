#include "addressrules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zarvo::addressrules {
namespace {

// The engine refuses, without a word, an address longer than this in its encoded form.
constexpr qsizetype kMaxEncodedAddress = 2 * 1024 * 1024;

// Text such as "www.example.org" or "localhost:8080/x": a host without a scheme, which the
// address bar of any browser completes with "http://".
bool namesHostWithoutScheme(const QString &address)
{
    static const QRegularExpression hostAndPort(QStringLiteral("^[A-Za-z0-9.-]+:[0-9]+(/.*)?$"));
    const QUrl parsed(address);
    return (parsed.scheme().isEmpty() || hostAndPort.match(address).hasMatch()) && !address.trimmed().isEmpty()
        && !address.startsWith(QLatin1Char('/')) && !address.startsWith(QLatin1Char('.'));
}

} // namespace

bool isInlinePage(const QString &address)
{
    return address.startsWith(QLatin1String("about:"), Qt::CaseInsensitive) && !isBlankPage(address);
}

QString inlineHtml(const QString &address)
{
    return address.mid(6);
}

bool isBlankPage(const QString &address)
{
    return address.isEmpty() || address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

QString existingFile(const QString &name)
{
    const QFileInfo file(name);
    return file.exists() ? file.absoluteFilePath() : QString();
}

QUrl urlFor(const QString &address, const FindFile &findFile)
{
    if (address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1String("./"))) {
        const QString file = findFile(address);
        if (!file.isEmpty())
            return QUrl::fromLocalFile(file);
    }
    if (namesHostWithoutScheme(address)) {
        const QUrl fixed = QUrl::fromUserInput(address);
        if (fixed.isValid() && !fixed.host().isEmpty())
            return fixed;
    }
    return QUrl(address);
}

bool engineCanLoad(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.toEncoded().size() > kMaxEncodedAddress)
        return false;
    const QString scheme = url.scheme();
    const bool needsHost = scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("ftp") || scheme == QLatin1String("ws") || scheme == QLatin1String("wss");
    return !needsHost || !url.host().isEmpty();
}

QUrl inlinePageUrl(const QString &token)
{
    return QUrl(QString::fromLatin1(kInlineScheme) + QStringLiteral("://page/") + token);
}

QString inlineToken(const QUrl &url)
{
    return url.scheme() == QLatin1String(kInlineScheme) ? url.path().mid(1) : QString();
}

QString addressOf(const QUrl &url, const QHash<QString, QString> &inlineAddresses)
{
    if (url.scheme() == QLatin1String(kInlineScheme))
        return inlineAddresses.value(inlineToken(url), QStringLiteral("about:blank"));
    return url.toString();
}

QString titleOf(const QUrl &url, const QString &title, const QString &address)
{
    if (url.scheme() == QLatin1String(kInlineScheme) && title.startsWith(QLatin1String(kInlineScheme)))
        return address;
    return title;
}

} // namespace zarvo::addressrules
