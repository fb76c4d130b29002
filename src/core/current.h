#pragma once
// An object that the program (or a test) makes once for its whole run and that code further
// down reaches without having it handed over: while it exists, it is the current one of its
// kind. A second one at the same time, or a use before the first, stops the program with a
// message naming the kind (T::kKind).

#include <QtGlobal>

namespace zarvo::core {

template<class T>
class Current
{
public:
    Current(const Current &) = delete;
    Current &operator=(const Current &) = delete;

    static T *find() { return s_current; }
    static T &current()
    {
        if (!s_current)
            qFatal("zarvo: no %s; the program's owner (or the test) makes one first", T::kKind);
        return *s_current;
    }

protected:
    Current()
    {
        if (s_current)
            qFatal("zarvo: a second %s while one is in use", T::kKind);
        s_current = static_cast<T *>(this);
    }
    ~Current() { s_current = nullptr; }

private:
    static inline T *s_current = nullptr;
};

} // namespace zarvo::core
