#pragma once
// What the system keeps for the program that runs, behind functions with the system's own
// signatures (the application's folder, the disk): the program's folder where the installed
// layout or a test sets it, and the faults of a failing disk that a test sets (textfile.h). It
// stays a current one because those functions take no context, as the system's do not. The
// program's owner makes one, as does every test binary. Without one, the file layer meets no
// faults and the program's folder is the one of its program file.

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
