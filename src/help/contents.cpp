/*
 * Turns the bytes of a help file into text and the text of its contents file into a tree. The
 * parser scans for list, object and param tags only, collects entries in a flat vector where each
 * knows its parent's index, and builds the nested result at the end. Indexes are used because the
 * vector may move its elements as it grows.
 */
#include "contents.h"

#include "core/ansi.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>
#include <vector>

namespace zarvo::helpfile {

namespace {

// Maps attribute names, in lower case, to their values; of a repeated name the last value counts.
// Entities in values are left as written, for the caller to decode.
QHash<QString, QString> attributes(const QString &text)
{
    static const QRegularExpression attr(QStringLiteral(R"re(([\w-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    QHash<QString, QString> out;
    for (auto it = attr.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The start of a group that took no part is -1, so an empty quoted value is still
        // recognized as quoted.
        const QString value = m.capturedStart(2) >= 0 ? m.captured(2)
            : m.capturedStart(3) >= 0                ? m.captured(3)
                                                     : m.captured(4);
        out.insert(m.captured(1).toLower(), value);
    }
    return out;
}

// An entry while the lists are read: the entries below it are found by their parent's index.
struct FlatEntry
{
    QString name;
    QString local;
    qsizetype parent; // -1: top level
    int depth;        // 0: top level
};

// Copies the entries below parent in file order, calling itself for each one's own. An entry's
// parent always has a smaller index, so this ends, and the depth limit bounds the recursion.
QList<ContentsEntry> childrenOf(const std::vector<FlatEntry> &flat, qsizetype parent,
                                const QHash<qsizetype, QList<qsizetype>> &children)
{
    QList<ContentsEntry> out;
    for (const qsizetype i : children.value(parent))
        out.append(ContentsEntry{flat[size_t(i)].name, flat[size_t(i)].local, childrenOf(flat, i, children)});
    return out;
}

} // namespace

QList<ContentsEntry> parseContents(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)(ul|object|param)\b([^>]*)>)"),
                                        QRegularExpression::CaseInsensitiveOption);
    constexpr qsizetype kTop = -1;
    constexpr qsizetype kNone = -2;
    std::vector<FlatEntry> flat;
    // One parent per open list, above a kTop that is never removed. For a list holding A, a
    // sublist with B, then C: A gets parent -1, the sublist pushes A's index 0 for B, and its end
    // uncovers -1 again for C.
    QList<qsizetype> parents{kTop};
    qsizetype last = kNone;
    bool inEntry = false;
    QString name;
    QString local;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString element = m.captured(2).toLower();
        if (element == QLatin1String("ul")) {
            if (!closing) {
                // A list opens below the entry before it; past the deepest level, at that level.
                const bool deeper = last != kNone && flat[size_t(last)].depth < kMaxContentsDepth;
                // With no entry before it, a list stays at the level of the one around it. Below
                // an entry at depth 32 its entries become siblings at depth 32.
                parents.append(deeper ? last : parents.last());
                last = kNone;
            } else if (parents.size() > 1) {
                // The entry that owned the closed list is current again, so a second list right
                // after it adds to the same entry. kTop is no index into flat and becomes kNone.
                last = parents.takeLast();
                if (last == kTop)
                    last = kNone;
            }
        } else if (element == QLatin1String("object")) {
            if (!closing) {
                const QHash<QString, QString> attrs = attributes(m.captured(3));
                // Objects of another type are skipped along with their params.
                inEntry = attrs.value(QStringLiteral("type")).compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
                name.clear();
                local.clear();
            } else if (inEntry) {
                inEntry = false;
                // A nameless entry leaves last alone, so a list after it goes below the named
                // entry before it.
                if (!name.isEmpty()) {
                    const qsizetype parent = parents.last();
                    flat.push_back(FlatEntry{name, local, parent, parent == kTop ? 0 : flat[size_t(parent)].depth + 1});
                    last = qsizetype(flat.size()) - 1;
                }
            }
        } else if (element == QLatin1String("param") && inEntry) {
            const QHash<QString, QString> attrs = attributes(m.captured(3));
            const QString key = attrs.value(QStringLiteral("name")).toLower();
            // Going through an HTML fragment decodes entities: "A &amp; B" becomes "A & B".
            const QString value = QTextDocumentFragment::fromHtml(attrs.value(QStringLiteral("value"))).toPlainText();
            if (key == QLatin1String("name"))
                name = value;
            else if (key == QLatin1String("local"))
                local = value;
        }
    }
    QHash<qsizetype, QList<qsizetype>> children;
    for (size_t i = 0; i < flat.size(); ++i)
        children[flat[i].parent].append(qsizetype(i));
    return childrenOf(flat, kTop, children);
}

QByteArray declaredCharset(const QByteArray &page)
{
    static const QRegularExpression meta(QStringLiteral(R"(<meta\b[^>]*charset\s*=\s*["']?\s*([a-z0-9_.:-]+))"));
    static const QRegularExpression xml(QStringLiteral(R"(^\s*<\?xml\b[^>]*encoding\s*=\s*["']([a-z0-9_.:-]+))"));
    // Latin-1 maps every byte to one character, so this works before the character set is known.
    // Lower case lets the patterns do without a case option.
    const QString head = QString::fromLatin1(page.left(4096)).toLower();
    for (const QRegularExpression *re : {&xml, &meta}) {
        const QRegularExpressionMatch m = re->match(head);
        if (m.hasMatch())
            return m.captured(1).toLatin1();
    }
    return {};
}

QString decodePage(const QByteArray &page)
{
    // The UTF-8 mark outranks any declaration and is cut off, so it does not end up in the text.
    if (page.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(page.mid(3));
    const QByteArray declared = declaredCharset(page);
    if (!declared.isEmpty()) {
        QStringDecoder decoder(declared.constData());
        // A declared name that Qt has no decoder for falls through to the default.
        if (decoder.isValid())
            return decoder(page);
    }
    return ansi::decode(page);
}

bool isPage(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".htm")) || lower.endsWith(QLatin1String(".html"));
}

} // namespace zarvo::helpfile
