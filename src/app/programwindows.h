#pragma once
// The windows a main window opens, made by their classes.

#include "chrome/windows.h"
#include "core/launcher.h"
#include "core/registry.h"

namespace zarvo {

struct BrowsingHistory;
namespace forms {
class Runtime;
}

class ProgramWindows final : public WindowOpener
{
public:
    // The windows are made on runtime; the dialogs read and write their files through disk; the
    // secondary windows keep their pages in history.
    ProgramWindows(forms::Runtime &runtime, const core::FileLayer &disk, BrowsingHistory *history)
        : m_runtime(runtime)
        , m_disk(disk)
        , m_history(history)
        , m_registry(disk)
    {
    }
    WebEngine *showSharedSecondaryWindow() override;
    void openSecondaryWindow(const QString &startingAddress) override;
    void showStartAddressDialog(const QString &tag) override;
    void showBookmarksDialog(const QString &tag) override;
    void showAboutDialog(QWidget *owner) override;

    // What starts the programs the windows start.
    Launcher &launcher() { return m_launcher; }

private:
    forms::Runtime &m_runtime;
    const core::FileLayer &m_disk;
    BrowsingHistory *m_history;
    ProcessLauncher m_launcher;
    registry::Registry m_registry; // names the about dialog's information tool
};

} // namespace zarvo
