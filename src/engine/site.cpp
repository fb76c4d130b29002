#include "site.h"

#include <QSet>

namespace zarvo {
namespace {

// Cyrillic letters that read as Latin ones: a name spelt only with them passes for a Latin name
// ("аррӏе" for "apple").
const QString kLatinLookalikes = QString::fromUtf16(
    u"\u0430\u0441\u0435\u043e\u0440\u0445\u0443\u0455\u0456\u0458\u04cf\u0501\u04bb\u051b\u051d\u044c\u043a\u0433\u043f");

bool isLatinLookalike(const QString &label)
{
    for (const QChar c : label)
        if (c.isLetter() && !kLatinLookalikes.contains(c))
            return false;
    return true;
}

// Whether a label of an internationalised name shows as the user would expect to read it:
// one script (or the scripts written together in Chinese, Japanese or Korean, with Latin).
bool readsSafely(const QString &label)
{
    QSet<int> scripts;
    const QList<uint> codePoints = label.toUcs4();
    for (const uint c : codePoints) {
        const QChar::Script script = QChar::script(char32_t(c));
        if (script == QChar::Script_Common || script == QChar::Script_Inherited)
            continue;
        scripts.insert(int(script));
    }
    scripts.remove(int(QChar::Script_Latin));
    if (scripts.isEmpty())
        return true;
    const QSet<int> cjk[] = {
        {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Han, QChar::Script_Hangul},
        {QChar::Script_Han, QChar::Script_Bopomofo},
    };
    for (const QSet<int> &together : cjk)
        if (together.contains(scripts))
            return true;
    // One script other than Latin: not mixed with Latin letters.
    if (scripts.size() != 1)
        return false;
    for (const uint c : codePoints)
        if (QChar::script(char32_t(c)) == QChar::Script_Latin)
            return false;
    return !(scripts.contains(int(QChar::Script_Cyrillic)) && isLatinLookalike(label));
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    return -1;
}

} // namespace

Site Site::of(const QUrl &address)
{
    Site site;
    if (!address.isValid() || address.scheme().isEmpty())
        return site;
    const QString host = address.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return site;
    site.m_scheme = address.scheme().toLower();
    site.m_host = host.toLower();
    site.m_port = address.port();
    // The engine names the default port of a scheme not at all; a typed address may.
    if (site.m_port != -1 && site.m_port == defaultPort(site.m_scheme))
        site.m_port = -1;
    return site;
}

Site Site::fromKey(const QString &key)
{
    // Nothing but scheme, host and port.
    const QUrl url(key, QUrl::StrictMode);
    if (!url.path().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return Site();
    return of(url);
}

QString Site::hostWithPort(const QString &host) const
{
    QString text = m_host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (m_port != -1)
        text += QLatin1Char(':') + QString::number(m_port);
    return text;
}

QString Site::key() const
{
    if (!isValid())
        return QString();
    return m_scheme + QStringLiteral("://") + hostWithPort(m_host);
}

QString Site::display() const
{
    if (!isValid())
        return QString();
    if (m_host.contains(QLatin1Char(':')))
        return hostWithPort(m_host); // an IPv6 address
    const QString unicode = QUrl::fromAce(m_host.toLatin1());
    for (const QString &label : unicode.split(QLatin1Char('.')))
        if (!readsSafely(label))
            return hostWithPort(m_host);
    return hostWithPort(unicode);
}

} // namespace zarvo
