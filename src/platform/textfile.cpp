/*
 * Reads a whole file into memory, and replaces a file in one step by way of a temporary file and
 * rename(). Failed system calls go through raiseErrno(), which turns errno into a raised error
 * number, and Fd closes a descriptor still open when such an error leaves the function. The hook
 * is a function-local static shared by the whole process; an empty one is skipped.
 */
#include "textfile.h"

#include "failure.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::textfile {
namespace {

std::function<void()> &beforeRename()
{
    static std::function<void()> hook;
    return hook;
}

[[noreturn]] void raiseErrno(int err, bool writing)
{
    // A target that does not exist yet is no error when writing, so ENOENT points to its
    // directory.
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

QByteArray readAll(const QString &path)
{
    if (path.isEmpty())
        fail(ErrBadFileName);
    const QByteArray name = QFile::encodeName(path);
    Fd f;
    f.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0)
        raiseErrno(errno, false);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        raiseErrno(errno, false);
    if (S_ISDIR(st.st_mode))
        fail(ErrPathAccess);
    if (!S_ISREG(st.st_mode))
        fail(ErrPathAccess); // a fifo or device would block or never end
    QByteArray out;
    // The size is only a hint for the allocation; the loop goes on until read() returns 0.
    out.reserve(static_cast<qsizetype>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseErrno(errno, false);
        }
        if (n == 0)
            break;
        out.append(buf, n);
    }
    return out;
}

void setBeforeRenameHook(std::function<void()> hook)
{
    beforeRename() = std::move(hook);
}

void replaceAtomically(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        fail(ErrBadFileName);
    const QByteArray name = QFile::encodeName(path);

    mode_t mode = 0666;
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail(ErrPathAccess);
        // A file the user made read-only stays as it is.
        if (::access(name.constData(), W_OK) != 0)
            fail(ErrPermission);
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so the old value is put back at once. With a
        // mask of 022 a new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    QByteArray tmpl = name + ".tmpXXXXXX";
    Fd f;
    f.fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (f.fd < 0)
        raiseErrno(errno, true);
    auto abandon = [&](int err) {
        ::close(f.fd);
        f.fd = -1;
        ::unlink(tmpl.constData());
        raiseErrno(err, true);
    };
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(f.fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        p += n;
        left -= n;
    }
    // mkostemp() creates the file with mode 0600, so the mode worked out above has to be set
    // before the rename.
    if (::fchmod(f.fd, mode) != 0)
        abandon(errno);
    if (::fsync(f.fd) != 0)
        abandon(errno);
    // close() can still report a write error. fd is cleared before raising, so that Fd does not
    // close the same number again.
    if (::close(f.fd) != 0) {
        f.fd = -1;
        const int err = errno;
        ::unlink(tmpl.constData());
        raiseErrno(err, true);
    }
    f.fd = -1;
    if (beforeRename())
        beforeRename()();
    if (::rename(tmpl.constData(), name.constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        raiseErrno(err, true);
    }
}

} // namespace zarvo::textfile
