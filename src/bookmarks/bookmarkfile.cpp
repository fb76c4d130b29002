/*
 * Keeps the bookmark list in an ANSI text file, one entry per line. Reading splits the decoded
 * text at CR and appends to the caller's list without clearing it; writing joins the entries and
 * replaces the whole file.
 */
#include "bookmarkfile.h"

#include "platform/ansi.h"
#include "platform/appinfo.h"
#include "platform/peruser.h"
#include "platform/textfile.h"

namespace zarvo::bookmarks {

QStringList parseEntries(const QByteArray &bytes)
{
    // Windows-1252 maps CR to CR, so the lines can be cut after decoding.
    const QString text = ansi::decode(bytes);
    QStringList entries;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // An LF right after a CR belongs to the same line end: "a\r\n\r\nb" gives a, an empty entry
    // and b. A final CRLF adds no entry.
    while (start < size) {
        qsizetype end = text.indexOf(QLatin1Char('\r'), start);
        if (end < 0) {
            entries.append(text.mid(start));
            break;
        }
        entries.append(text.mid(start, end - start));
        start = end + 1;
        if (start < size && text[start] == QLatin1Char('\n'))
            ++start;
    }
    return entries;
}

QByteArray formatEntries(const QStringList &entries)
{
    // Without this an empty list would become a single CRLF, which reads back as one empty entry.
    if (entries.isEmpty())
        return {};
    const QString crlf = QStringLiteral("\r\n");
    return ansi::encode(entries.join(crlf) + crlf);
}

QString BookmarkFilePath()
{
    return appinfo::programDirectory() + QStringLiteral("/lesezch.brw");
}

void ReadBookmarkFile(QStringList &entries)
{
    entries.append(parseEntries(textfile::readAll(peruser::pathToRead(BookmarkFilePath()))));
}

void WriteBookmarkFile(const QStringList &entries)
{
    peruser::replace(BookmarkFilePath(), formatEntries(entries));
}

} // namespace zarvo::bookmarks
