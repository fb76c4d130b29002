#pragma once
// What the system keeps for the program that runs, behind functions with the system's own
// signatures (the application's folder, the disk): the program's folder where a test sets it,
// and the faults of a failing disk that a test sets (textfile.h). The program's owner makes
// one, as does every test binary. Without one, the file layer meets no faults and the
// program's folder is the one of its program file.
// A current one: the program's folder and the disk are the process's own, and the file
// functions that reach them (BookmarkFilePath, ReadStartAddress, the file layer) take none.

#include "current.h"

#include <QString>
#include <functional>

namespace zarvo::core {

class Services : public Current<Services>
{
public:
    static constexpr const char *kKind = "set of core services";

    QString programDirectory; // empty: the folder of the program file

    std::function<void()> beforeRename;
    std::function<int(qint64)> readFault;
};

} // namespace zarvo::core
