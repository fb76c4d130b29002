#include "peruser.h"

#include "filelayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarvo::peruser {
namespace {

// Whether the directory refuses new files to this process. The kernel checks for the effective
// user and its privileges, as it will for the write itself. A missing directory is no refusal:
// the write reports it.
bool refusesNewFiles(const QString &dir)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(dir).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

} // namespace

QString copyOf(const QString &path)
{
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/zarvobrowser/VirtualStore");
    return QDir::cleanPath(store + QLatin1Char('/') + QFileInfo(path).absoluteFilePath());
}

QString pathToRead(const QString &path)
{
    const QString copy = copyOf(path);
    return QFileInfo::exists(copy) ? copy : path;
}

void replace(const core::FileLayer &disk, const QString &path, const QByteArray &bytes)
{
    const QString copy = copyOf(path);
    if (!QFileInfo::exists(copy)) {
        if (!refusesNewFiles(QFileInfo(path).absolutePath())) {
            disk.replaceAtomically(path, bytes);
            return;
        }
        // When the folder cannot be made, the write below says why.
        QDir().mkpath(QFileInfo(copy).absolutePath());
    }
    disk.replaceAtomically(copy, bytes);
}

} // namespace zarvo::peruser
