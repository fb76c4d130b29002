#pragma once
// What the core floor keeps for the program that runs: the program starter (a test's recorder
// in place of the real one), the registry keys that are open, the program's folder where the
// installed layout or a test sets it, and the tests' fault hooks of the file layer. The
// program's owner makes one, as does every test binary; while one exists, it is the current
// one. Without one, the file layer has no hooks and the program's folder is the one of its
// program file; starting programs and opening registry keys need one.

#include "current.h"
#include "launcher.h"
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

    ProcessLauncher processLauncher;
    Launcher *launcher = nullptr; // installed in place of the process starter; null: none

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
