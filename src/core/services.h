#pragma once
// What the system keeps for the program that runs, behind functions with the system's own
// signatures (RegOpenKeyExA, the application's folder, the disk): the registry keys that are
// open, the program's folder where the installed layout or a test sets it, and the faults of a
// failing disk that a test sets (textfile.h). It stays a current one because those functions
// take no context, as the system's do not. The program's owner makes one, as does every test
// binary. Without one, the file layer meets no faults and the program's folder is the one of
// its program file; opening registry keys needs one.

#include "current.h"
#include "regfile.h"
#include "registry.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>

namespace zarvo::core {

class Services : public Current<Services>
{
public:
    static constexpr const char *kKind = "set of core services";

    // The open registry keys by handle, each with its values as they were when it was opened.
    struct OpenKey
    {
        QString path;
        regfile::Values values;
    };
    std::map<registry::HKEY, OpenKey> openKeys;
    registry::HKEY lastHandle = 0x100;

    QString programDirectory; // empty: the folder of the program file

    std::function<void()> beforeRename;
    std::function<int(qint64)> readFault;
};

} // namespace zarvo::core
