#include "filelayer.h"

#include "failure.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::core {
namespace {

[[noreturn]] void raiseErrno(int err, bool writing)
{
    if (writing && err == ENOENT)
        fail(ErrPathNotFound);
    fail(errorNumberFromErrno(err));
}

struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileLayer::FileLayer(QString programDirectory)
    : m_programDirectory(std::move(programDirectory))
{
}

QString FileLayer::programDirectory() const
{
    return m_programDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDirectory;
}

void FileLayer::readPieces(const QString &path, const std::function<void(const char *data, qsizetype size)> &take) const
{
    if (path.isEmpty())
        fail(ErrBadFileName);
    const QByteArray name = QFile::encodeName(path);
    Fd f;
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come; an ordinary
    // file reads the same either way.
    f.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (f.fd < 0)
        raiseErrno(errno, false);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        raiseErrno(errno, false);
    if (S_ISDIR(st.st_mode))
        fail(ErrPathAccess);
    if (!S_ISREG(st.st_mode))
        fail(ErrPathAccess); // a fifo or device would block or never end
    char buf[65536];
    qint64 offset = 0;
    for (;;) {
        if (m_readFault) {
            if (const int err = m_readFault(offset))
                raiseErrno(err, false);
        }
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseErrno(errno, false);
        }
        if (n == 0)
            break;
        offset += n;
        take(buf, n);
    }
}

QByteArray FileLayer::readAll(const QString &path) const
{
    QByteArray out;
    readPieces(path, [&](const char *data, qsizetype size) { out.append(data, size); });
    return out;
}

namespace {

// Writes all bytes to fd; returns 0 or the errno of the failure.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

QByteArray directoryOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return name.left(slash);
}

// The file a save to name replaces: name itself, or the file its symbolic links lead to, so that
// a link the user made (to a file in a synced folder) stays a link and its file gets the new
// content. A link's relative target counts from the link's own directory; a dangling link
// leads to the file that is to be made.
QByteArray linkedFile(QByteArray name)
{
    // As many links in a row as the kernel follows itself.
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return name;
        if (links == 40)
            raiseErrno(ELOOP, true);
        QByteArray target(qMax<qsizetype>(st.st_size, 255) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            raiseErrno(errno, true);
        if (n == target.size())
            raiseErrno(ENAMETOOLONG, true); // the link changed while it was read
        target.truncate(n);
        name = target.startsWith('/') ? target : directoryOf(name) + '/' + target;
    }
}

// A name beside the target for the new content while it is written.
QByteArray temporaryName(const QByteArray &name, int attempt)
{
    return name + ".tmp" + QByteArray::number(::getpid()) + "-" + QByteArray::number(attempt);
}

} // namespace

void FileLayer::replaceAtomically(const QString &path, const QByteArray &bytes, Access access) const
{
    if (path.isEmpty())
        fail(ErrBadFileName);
    const QByteArray name = linkedFile(QFile::encodeName(path));

    // A new file gets the mode the kernel gives it: 0666 less the process's mask (and what a
    // default ACL of the directory says). The mask is never read through umask(), which can
    // only read it by changing it, for every thread at once.
    std::optional<mode_t> keptMode;
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail(ErrPathAccess);
        // A file the user made read-only stays as it is.
        if (::access(name.constData(), W_OK) != 0)
            fail(ErrPermission);
        keptMode = st.st_mode & 07777;
    }
    if (access == Access::OwnerOnly)
        keptMode = keptMode ? (*keptMode & 0700) : 0600;
    const mode_t createMode = keptMode ? 0600 : 0666;

    // The new content goes into a file without a name in the same directory; it gets a name
    // only once it is complete, so a crash or a kill leaves nothing behind.
    Fd f;
    QByteArray tmpl;
    f.fd = ::open(directoryOf(name).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    const bool unnamed = f.fd >= 0;
    if (!unnamed) {
        // File systems without unnamed files; a named temporary file also tells the precise
        // reason when the directory cannot take a file at all.
        for (int attempt = 0; f.fd < 0; ++attempt) {
            tmpl = temporaryName(name, attempt);
            f.fd = ::open(tmpl.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, createMode);
            if (f.fd < 0 && (errno != EEXIST || attempt > 100)) {
                const int err = errno;
                tmpl.clear();
                raiseErrno(err, true);
            }
        }
    }
    auto abandon = [&](int err) {
        if (f.fd >= 0)
            ::close(f.fd);
        f.fd = -1;
        if (!tmpl.isEmpty())
            ::unlink(tmpl.constData());
        raiseErrno(err, true);
    };
    if (const int err = writeAll(f.fd, bytes))
        abandon(err);
    if (keptMode && ::fchmod(f.fd, *keptMode) != 0)
        abandon(errno);
    if (::fsync(f.fd) != 0)
        abandon(errno);
    if (m_beforeRename)
        m_beforeRename();
    if (unnamed) {
        // Name it beside the target, then move it over the target in one step.
        for (int attempt = 0; tmpl.isEmpty(); ++attempt) {
            const QByteArray candidate = temporaryName(name, attempt);
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(f.fd);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                tmpl = candidate;
            else if (errno != EEXIST || attempt > 100)
                abandon(errno);
        }
    }
    if (::close(f.fd) != 0) {
        f.fd = -1;
        abandon(errno);
    }
    f.fd = -1;
    if (::rename(tmpl.constData(), name.constData()) != 0)
        abandon(errno);
}

} // namespace zarvo::core
