#pragma once
// The bookmark file: one entry per line, CR LF after every entry, in the program's directory.
// Where that directory is not writable for the user (installed system-wide), the file lives in
// the user's own copy of the directory (core/peruser.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zarvo::core {
class FileLayer;
}

namespace zarvo::bookmarks {

// The entries in the bytes: a line ends at CR LF or at a CR alone; a line feed without a
// carriage return before it stays in the entry; a last line without a terminator is an entry;
// nothing follows a final terminator; nothing is trimmed. Windows-1252.
QStringList parseEntries(const QByteArray &bytes);

// Each entry followed by CR LF, Windows-1252 (characters it cannot hold become '?').
QByteArray formatEntries(const QStringList &entries);

// The bookmark file of the program's folder that disk holds.
class BookmarkFile
{
public:
    explicit BookmarkFile(const core::FileLayer &disk)
        : m_disk(disk)
    {
    }

    // The program's directory and "lesezch.brw".
    QString BookmarkFilePath() const;

    // Appends the file's entries, in file order, to entries, each as soon as its line is read.
    // Fails with the error number when the file cannot be read; the entries appended before the
    // failure stay.
    void ReadBookmarkFile(QStringList &entries) const;

    // Writes the entries, index 0 first, as the whole new content of the file. The file is
    // replaced at once, so a failed save (error number) leaves the previous content whole.
    void WriteBookmarkFile(const QStringList &entries) const;

private:
    const core::FileLayer &m_disk;
};

} // namespace zarvo::bookmarks
