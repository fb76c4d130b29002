// The bookmark line reader and writer on any bytes:
// - read as a file: reading what was written gives the same entries, and a file already in
//   the written form is written back byte for byte;
// - read as the dialog's list (UTF-16, any character, one entry per CR-separated piece):
//   reading what was written gives the same entries, up to the characters the code page
//   cannot hold, which become '?'.

#include "files/bookmarkfile.h"
#include "fuzzcheck.h"
#include "core/ansi.h"

#include <cstdint>

namespace {

using namespace zarvo;

// Every CR followed by LF, and CR LF at the end of a non-empty file: the form the writer gives.
bool inWrittenForm(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
    return bytes.isEmpty() || bytes.endsWith("\r\n");
}

// Lines in the bytes: one per terminator (CR LF or a lone CR), and one for a last,
// unterminated line.
qsizetype lineCount(const QByteArray &bytes)
{
    qsizetype lines = 0;
    qsizetype i = 0;
    bool open = false;
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            ++lines;
            open = false;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            open = true;
        }
    }
    return lines + (open ? 1 : 0);
}

void checkFile(const QByteArray &bytes)
{
    const QStringList entries = bookmarks::parseEntries(bytes);
    FUZZ_RULE(entries.size() == lineCount(bytes), "one entry per line, none dropped, none added");
    for (const QString &entry : entries)
        FUZZ_RULE(!entry.contains(QLatin1Char('\r')), "an entry holds no line end");

    const QByteArray written = bookmarks::formatEntries(entries);
    FUZZ_RULE(bookmarks::parseEntries(written) == entries, "reading what was written gives the same entries");
    FUZZ_RULE(bookmarks::formatEntries(bookmarks::parseEntries(written)) == written, "writing again gives the same bytes");
    if (inWrittenForm(bytes))
        FUZZ_RULE(written == bytes, "a file in the written form is saved back byte for byte");
}

void checkList(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    const QStringList entries = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\r'));

    QStringList kept;
    for (const QString &entry : entries)
        kept.append(ansi::decode(ansi::encode(entry)));
    const QByteArray written = bookmarks::formatEntries(entries);
    FUZZ_RULE(written.count("\r\n") == entries.size(), "every entry ends with CR LF, and only there");
    FUZZ_RULE(bookmarks::parseEntries(written) == kept, "the list reads back as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkFile(bytes);
    checkList(bytes);
    return 0;
}
