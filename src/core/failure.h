#pragma once
// One failure type for every operation the windows call, carrying the error number the
// user sees. The numbers are the classic BASIC runtime numbers.

#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>

namespace zarvo {

enum ErrorNumber : int {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrSubscript = 9,
    ErrBadFileName = 52,
    ErrFileNotFound = 53,
    ErrDeviceIO = 57,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrPermission = 70,
    ErrPathAccess = 75,
    ErrPathNotFound = 76,
    ErrObjectNotSet = 91,
    ErrInvalidProperty = 380,
};

class Failure : public std::exception
{
public:
    explicit Failure(int number) : m_number(number) {}
    int number() const noexcept { return m_number; }
    const char *what() const noexcept override { return "zarvo::Failure"; }

private:
    int m_number;
};

[[noreturn]] void fail(int number);

// Maps an errno value of a failed file operation to the error number shown to the user.
int errorNumberFromErrno(int err);

// Failure handling modes. Each handler names its mode by the helper it uses.

// "ignore and continue": every step runs; a failing one is passed over.
void resumeEachStep(std::initializer_list<std::function<void()>> steps);

// "jump to the handler's end": runs the body; returns the failure number, or 0 when it ran through.
int runToEnd(const std::function<void()> &body);

// "none": a failure ends the handler; the dispatcher swallows it. Use this to wrap every
// handler that Qt calls, so that no failure escapes into the event loop.
void dispatch(const std::function<void()> &handler) noexcept;

} // namespace zarvo
