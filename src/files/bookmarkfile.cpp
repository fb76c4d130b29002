#include "bookmarkfile.h"

#include "core/ansi.h"
#include "core/peruser.h"
#include "core/filelayer.h"

#include <cstring>

namespace zarvo::bookmarks {

namespace {

// Cuts bytes into entries as they come, piece by piece: a line ends at CR LF or at a CR alone,
// also when the CR ends one piece and the LF begins the next.
class LineReader
{
public:
    explicit LineReader(QStringList &entries)
        : m_entries(entries)
    {
    }

    void feed(const char *data, qsizetype size)
    {
        qsizetype start = 0;
        if (m_afterCr && size > 0) {
            if (data[0] == '\n')
                start = 1;
            m_afterCr = false;
        }
        while (start < size) {
            const auto *cr = static_cast<const char *>(std::memchr(data + start, '\r', size_t(size - start)));
            if (!cr) {
                m_line.append(data + start, size - start);
                return;
            }
            const qsizetype end = cr - data;
            // Windows-1252 is one byte a character, so each line decodes on its own; a line
            // that lies whole in this piece decodes from it without a copy.
            if (m_line.isEmpty()) {
                m_entries.append(ansi::decode(data + start, end - start));
            } else {
                m_line.append(data + start, end - start);
                m_entries.append(ansi::decode(m_line));
                m_line.clear();
            }
            start = end + 1;
            if (start == size)
                m_afterCr = true;
            else if (data[start] == '\n')
                ++start;
        }
    }

    // The last line needs no terminator.
    void finish()
    {
        if (!m_line.isEmpty())
            m_entries.append(ansi::decode(m_line));
        m_line.clear();
    }

private:
    QStringList &m_entries;
    QByteArray m_line;
    bool m_afterCr = false;
};

} // namespace

QStringList parseEntries(const QByteArray &bytes)
{
    QStringList entries;
    LineReader reader(entries);
    reader.feed(bytes.constData(), bytes.size());
    reader.finish();
    return entries;
}

QByteArray formatEntries(const QStringList &entries)
{
    if (entries.isEmpty())
        return {};
    // One buffer of the full size, each entry encoded straight into it.
    qsizetype size = 0;
    for (const QString &entry : entries)
        size += entry.size() + 2;
    QByteArray out(size, Qt::Uninitialized);
    char *o = out.data();
    for (const QString &entry : entries) {
        o += ansi::encodeTo(entry, o);
        *o++ = '\r';
        *o++ = '\n';
    }
    out.truncate(o - out.constData());
    return out;
}

QString BookmarkFile::BookmarkFilePath() const
{
    return m_disk.programDirectory() + QStringLiteral("/lesezch.brw");
}

void BookmarkFile::ReadBookmarkFile(QStringList &entries) const
{
    // Each entry joins the list as soon as its line is read, so that a read that fails part-way
    // keeps what came before.
    LineReader reader(entries);
    m_disk.readPieces(peruser::pathToRead(BookmarkFilePath()),
                      [&](const char *data, qsizetype size) { reader.feed(data, size); });
    reader.finish();
}

void BookmarkFile::WriteBookmarkFile(const QStringList &entries) const
{
    peruser::replace(m_disk, BookmarkFilePath(), formatEntries(entries));
}

} // namespace zarvo::bookmarks
