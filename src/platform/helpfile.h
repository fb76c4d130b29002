#pragma once
// Reading a CHM help file: its objects (pages, pictures, style sheets), the project settings
// it records (title, default topic, contents file) and its contents file, a sitemap of nested
// lists of entries. Pure reading, no windows: the help viewer shows what this finds.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct chmFile;

namespace zarvo::helpfile {

// An object larger than this is no help page; it is not read into memory.
constexpr qint64 kMaxObjectSize = 64 * 1024 * 1024;
// Entries of a contents file lie at most this many levels below the top; lists nested deeper
// add no further level.
constexpr int kMaxContentsDepth = 32;

// One opened help file. chmlib reads it; the handle closes with the object.
class Archive
{
public:
    // Nothing when the path is no plain file or no help file.
    static std::shared_ptr<Archive> open(const QString &path);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // An object of the file by its path inside it ("/index.htm"); nothing when it is missing,
    // too large or cannot be read whole.
    std::optional<QByteArray> read(const QString &objectPath) const;
    // The paths of the file's objects, in the file's order.
    QStringList files() const;

    QString title() const { return m_title; }
    // The topic the file opens with: the one its settings name, or else the first of
    // "/index.htm", "/index.html", "/default.htm", "/default.html" it holds, or else its
    // first page.
    QString defaultTopic() const { return m_defaultTopic; }
    QString contentsFile() const { return m_contentsFile; }

private:
    explicit Archive(chmFile *file);
    void readSystemInfo();

    chmFile *m_file;
    QString m_title;
    QString m_defaultTopic;
    QString m_contentsFile;
};

// An entry of the contents: its name, the topic it opens (may be empty) and its sub-entries.
struct ContentsEntry
{
    QString name;
    QString local;
    QList<ContentsEntry> children;
};

// The entries of a contents file's text, nested as its lists are (at most kMaxContentsDepth
// levels). Entries without a name are left out.
QList<ContentsEntry> parseContents(const QString &text);

// A page's or a contents file's text, read as the engine reads the page: in the character set
// it declares or marks, else as Windows-1252.
QString decodePage(const QByteArray &page);
// The character set a page declares (a meta tag or an XML declaration near its start), in
// lower case; empty when it declares none.
QByteArray declaredCharset(const QByteArray &page);
// Whether an object's path names a page (.htm, .html).
bool isPage(const QString &path);

} // namespace zarvo::helpfile
