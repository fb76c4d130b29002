#include "failure.h"

#include <cerrno>

namespace zarvo {

void fail(int number)
{
    throw Failure(number);
}

int errorNumberFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return ErrFileNotFound;
    case EIO:
        return ErrDeviceIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return ErrPermission;
    case ENOTDIR:
        return ErrPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
        return ErrBadFileName;
    default:
        return ErrPathAccess;
    }
}

void resumeEachStep(std::initializer_list<std::function<void()>> steps)
{
    for (const auto &step : steps) {
        try {
            step();
        } catch (const Failure &) {
        } catch (const std::exception &) {
        }
    }
}

int runToEnd(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Failure &f) {
        return f.number();
    } catch (const std::bad_alloc &) {
        return 7; // out of memory
    } catch (const std::exception &) {
        return ErrInvalidCall;
    }
    return 0;
}

void dispatch(const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (...) {
        // nothing is shown and nothing is logged: the program goes on
    }
}

} // namespace zarvo
