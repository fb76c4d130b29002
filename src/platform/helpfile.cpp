/*
 * Opens a CHM archive through chmlib, works out its start topic and contents file, and turns the
 * contents text into a tree of entries. Archive::open() creates the object and runs
 * readSystemInfo() once, which uses read() and files() to fill the fields the getters return. The
 * free functions need no archive: bytes from read() can go through decodePage(), and the resulting
 * text through parseContents(). That parser first collects a flat list with parent indices, then
 * childrenOf() nests it.
 */
#include "helpfile.h"

#include "ansi.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include <chm_lib.h>

namespace zarvo::helpfile {

std::shared_ptr<Archive> Archive::open(const QString &path)
{
    // Only a plain file: a pipe or a device could block the reading forever.
    if (!QFileInfo(path).isFile())
        return nullptr;
    chmFile *file = chm_open(QFile::encodeName(path).constData());
    if (!file)
        return nullptr;
    // The constructor is private, so std::make_shared cannot reach it. The settings are read once
    // the shared pointer owns the object, whose destructor closes the handle.
    auto archive = std::shared_ptr<Archive>(new Archive(file));
    archive->readSystemInfo();
    return archive;
}

Archive::Archive(chmFile *file)
    : m_file(file)
{
}

Archive::~Archive()
{
    chm_close(m_file);
}

std::optional<QByteArray> Archive::read(const QString &objectPath) const
{
    // Objects are looked up with a leading slash, which a name taken from the settings may lack:
    // "index.htm" is resolved as "/index.htm".
    QString path = objectPath;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    chmUnitInfo info{};
    if (chm_resolve_object(m_file, path.toUtf8().constData(), &info) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The length comes from the file itself, so it is checked as an unsigned 64-bit number before
    // the cast to qsizetype and before the allocation.
    if (info.length > LONGUINT64(kMaxObjectSize))
        return std::nullopt;
    QByteArray data(qsizetype(info.length), Qt::Uninitialized);
    if (info.length == 0)
        return data;
    const LONGINT64 got =
        chm_retrieve_object(m_file, &info, reinterpret_cast<unsigned char *>(data.data()), 0, LONGINT64(info.length));
    // The buffer starts uninitialized, so a short read must not be returned: its tail would hold
    // arbitrary bytes.
    if (got != LONGINT64(info.length))
        return std::nullopt;
    return data;
}

QStringList Archive::files() const
{
    QStringList out;
    chm_enumerate(m_file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES,
                  [](chmFile *, chmUnitInfo *info, void *context) {
                      static_cast<QStringList *>(context)->append(QString::fromUtf8(info->path));
                      return CHM_ENUMERATOR_CONTINUE;
                  },
                  &out);
    return out;
}

// The project's settings recorded in the file: contents file, default topic and title.
void Archive::readSystemInfo()
{
    if (const auto system = read(QStringLiteral("/#SYSTEM"))) {
        const QByteArray &s = *system;
        qsizetype pos = 4; // behind the version number
        // Records follow one another: a 16-bit code and a 16-bit length, both little-endian, then
        // that many bytes. The bytes 03 00 05 00, "Help" and 00 give code 3, length 5 and the
        // title "Help", and move pos on by 4 + 5 = 9. A record that claims more than remains ends
        // the loop; values read before it are kept.
        while (pos + 4 <= s.size()) {
            const int code = uchar(s[pos]) | (uchar(s[pos + 1]) << 8);
            const int length = uchar(s[pos + 2]) | (uchar(s[pos + 3]) << 8);
            pos += 4;
            if (pos + length > s.size())
                break;
            QByteArray text = s.mid(pos, length);
            text.truncate(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
            if (code == 0)
                m_contentsFile = ansi::decode(text);
            else if (code == 2)
                m_defaultTopic = ansi::decode(text);
            else if (code == 3)
                m_title = ansi::decode(text);
            pos += length;
        }
    }
    if (!m_defaultTopic.isEmpty() && !m_contentsFile.isEmpty())
        return;
    // The fallbacks fill only what the settings left empty. The start page names form the outer
    // loop, so "/index.htm" wins over "/default.htm" even when the file lists the latter first.
    const QStringList all = files();
    // The first of the usual start pages that the file holds, as the file spells it.
    for (const char *name : {"/index.htm", "/index.html", "/default.htm", "/default.html"}) {
        if (!m_defaultTopic.isEmpty())
            break;
        for (const QString &f : all)
            if (f.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                m_defaultTopic = f;
                break;
            }
    }
    for (const QString &f : all)
        if (m_defaultTopic.isEmpty() && isPage(f))
            m_defaultTopic = f;
    for (const QString &f : all)
        if (m_contentsFile.isEmpty() && f.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive))
            m_contentsFile = f;
}

namespace {

QHash<QString, QString> attributes(const QString &text)
{
    static const QRegularExpression attr(QStringLiteral(R"re(([\w-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    QHash<QString, QString> out;
    for (auto it = attr.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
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
};

// Builds the subtree below one index by recursion. It ends because a parent has a smaller index
// than its sub-entries, and the depth limit in parseContents() bounds it. An index without
// sub-entries has no key, so value() gives an empty list.
QList<ContentsEntry> childrenOf(const std::vector<FlatEntry> &flat, qsizetype parent,
                                const QHash<qsizetype, QList<qsizetype>> &children)
{
    QList<ContentsEntry> out;
    for (const qsizetype i : children.value(parent))
        out.append(ContentsEntry{flat[size_t(i)].name, flat[size_t(i)].local, childrenOf(flat, i, children)});
    return out;
}

} // namespace

// Steps through the list, object and param tags in text order with a stack of parents.
// parents.last() is where the next entry goes; last is the entry that a following list would open
// below. With a list holding A, a nested list holding B, and then C, A gets index 0 and parent -1,
// B index 1 and parent 0, C index 2 and parent -1.
QList<ContentsEntry> parseContents(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)(ul|object|param)\b([^>]*)>)"),
                                        QRegularExpression::CaseInsensitiveOption);
    constexpr qsizetype kTop = -1;
    constexpr qsizetype kNone = -2;
    std::vector<FlatEntry> flat;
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
                const bool deeper = last != kNone && parents.size() <= kMaxContentsDepth;
                parents.append(deeper ? last : parents.last());
                last = kNone;
            } else if (parents.size() > 1) {
                // The closed list's parent counts as the preceding entry again, so a second list
                // right behind the first adds to the same entry. The bottom kTop is never removed:
                // a surplus closing tag does nothing.
                last = parents.takeLast();
                if (last == kTop)
                    last = kNone;
            }
        } else if (element == QLatin1String("object")) {
            if (!closing) {
                const QHash<QString, QString> attrs = attributes(m.captured(3));
                inEntry = attrs.value(QStringLiteral("type")).compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
                name.clear();
                local.clear();
            } else if (inEntry) {
                inEntry = false;
                if (!name.isEmpty()) {
                    flat.push_back(FlatEntry{name, local, parents.last()});
                    last = qsizetype(flat.size()) - 1;
                }
            }
        } else if (element == QLatin1String("param") && inEntry) {
            const QHash<QString, QString> attrs = attributes(m.captured(3));
            const QString key = attrs.value(QStringLiteral("name")).toLower();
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
    // Latin-1 maps each byte to one character, so an ASCII declaration is found before the
    // encoding is known. Lower-casing lets both patterns do without a case option.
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
    if (page.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(page.mid(3));
    const QByteArray declared = declaredCharset(page);
    if (!declared.isEmpty()) {
        // A name Qt has no decoder for gives an invalid decoder, and the page falls through to
        // ansi::decode().
        QStringDecoder decoder(declared.constData());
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
