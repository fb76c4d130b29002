#pragma once
// The windows a main window opens, made by their classes.

#include "chrome/windows.h"

namespace zarvo {

struct BrowsingHistory;

class ProgramWindows final : public WindowOpener
{
public:
    // The secondary windows keep their pages in history.
    explicit ProgramWindows(BrowsingHistory *history)
        : m_history(history)
    {
    }
    WebEngine *showSharedSecondaryWindow() override;
    void openSecondaryWindow(const QString &startingAddress) override;
    void showStartAddressDialog(const QString &tag) override;
    void showBookmarksDialog(const QString &tag) override;
    void showAboutDialog(QWidget *owner) override;

private:
    BrowsingHistory *m_history;
};

} // namespace zarvo
