#pragma once
// The windows a main window opens, made by their classes.

#include "chrome/windows.h"
#include "core/appinfo.h"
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
    // The windows are made on runtime; the secondary windows keep their pages in history.
    ProgramWindows(forms::Runtime &runtime, BrowsingHistory *history)
        : m_runtime(runtime)
        , m_history(history)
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
    BrowsingHistory *m_history;
    ProcessLauncher m_launcher;
    registry::Registry m_registry{appinfo::programDirectory()}; // names the about dialog's information tool
};

} // namespace zarvo
