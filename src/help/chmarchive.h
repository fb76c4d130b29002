#pragma once
// Reading a CHM help file: its objects (pages, pictures, style sheets) and the project settings
// it records (title, default topic, contents file). Pure reading, no windows.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct chmFile;

namespace zarvo::helpfile {

// An object larger than this is no help page; it is not read into memory.
constexpr qint64 kMaxObjectSize = 64 * 1024 * 1024;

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

} // namespace zarvo::helpfile
