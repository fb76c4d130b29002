#include "programwindows.h"

#include "bookmarks/Form2.h"
#include "info/frmAbout1.h"
#include "secondary/frmBrowser.h"
#include "startaddress/Form1.h"

namespace zarvo {

WebEngine *ProgramWindows::showSharedSecondaryWindow()
{
    frmBrowser &secondary = forms::shared<frmBrowser>(m_runtime, m_history);
    secondary.Show();
    return secondary.brwWebBrowser;
}

void ProgramWindows::openSecondaryWindow(const QString &startingAddress)
{
    auto *secondary = new frmBrowser(m_runtime, m_history);
    secondary->StartingAddress = startingAddress;
    secondary->Show();
}

namespace {
// A shared dialog that starts from the caller's address.
template<class Dialog>
void showWithTag(forms::Runtime &runtime, const core::FileLayer &disk, const QString &tag)
{
    Dialog &dialog = forms::shared<Dialog>(runtime, disk);
    dialog.Tag = tag;
    dialog.Load();
    dialog.Show();
}
} // namespace

void ProgramWindows::showStartAddressDialog(const QString &tag)
{
    showWithTag<Form1>(m_runtime, m_disk, tag);
}

void ProgramWindows::showBookmarksDialog(const QString &tag)
{
    showWithTag<Form2>(m_runtime, m_disk, tag);
}

void ProgramWindows::showAboutDialog(QWidget *owner)
{
    forms::shared<frmAbout1>(m_runtime, m_registry, m_launcher).ShowModal(owner);
}

} // namespace zarvo
