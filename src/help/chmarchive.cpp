/*
 * Opens a help file through chmlib and hands out its objects whole, as bytes in memory. The order
 * is fixed: path and structure are checked, chmlib gets the file, then the settings are read
 * through the same read() that callers use. Gaps in those settings are filled from the file
 * listing, so the getters have their final values once open() returns.
 */
#include "chmarchive.h"

#include "chmcheck.h"
#include "contents.h"
#include "core/ansi.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <bit>
#include <functional>
#include <limits>

#include <chm_lib.h>

namespace zarvo::helpfile {

std::shared_ptr<Archive> Archive::open(const QString &path)
{
    // Only a plain file: a pipe or a device could block the reading forever.
    if (!QFileInfo(path).isFile())
        return nullptr;
    {
        // The inner block closes this handle before chmlib opens the path itself.
        QFile raw(path);
        if (!raw.open(QIODevice::ReadOnly) || !isSoundChmFile(raw))
            return nullptr;
    }
    chmFile *file = chm_open(QFile::encodeName(path).constData());
    if (!file)
        return nullptr;
    // The constructor is private, out of reach for std::make_shared. From here on the destructor
    // closes the handle.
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
    QString path = objectPath;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    chmUnitInfo info{};
    if (chm_resolve_object(m_file, path.toUtf8().constData(), &info) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The length is what the file claims, so it is tested before memory is asked for; exactly 64
    // MiB still passes.
    if (info.length > LONGUINT64(kMaxObjectSize))
        return std::nullopt;
    QByteArray data(qsizetype(info.length), Qt::Uninitialized);
    // An empty object yields an empty array, distinct from the nullopt of a missing one.
    if (info.length == 0)
        return data;
    const LONGINT64 got =
        chm_retrieve_object(m_file, &info, reinterpret_cast<unsigned char *>(data.data()), 0, LONGINT64(info.length));
    // A short read fails as a whole, so the uninitialized rest of the buffer never gets out.
    if (got != LONGINT64(info.length))
        return std::nullopt;
    return data;
}

QStringList Archive::files() const
{
    QStringList out;
    // The lambda captures nothing, so it converts to a C callback; the list travels as the context
    // pointer.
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
        while (pos + 4 <= s.size()) {
            // A record is a 16-bit code and a 16-bit length, low byte first, then the data: 03 00
            // 05 00 announces a title of five bytes.
            const int code = uchar(s[pos]) | (uchar(s[pos + 1]) << 8);
            const int length = uchar(s[pos + 2]) | (uchar(s[pos + 3]) << 8);
            pos += 4;
            // A record claiming more than is left ends the loop; settings already taken stay.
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
    // The first page listed wins, as the topic is no longer empty after it; without any page it
    // stays empty.
    for (const QString &f : all)
        if (m_defaultTopic.isEmpty() && isPage(f))
            m_defaultTopic = f;
    for (const QString &f : all)
        if (m_contentsFile.isEmpty() && f.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive))
            m_contentsFile = f;
}

} // namespace zarvo::helpfile
