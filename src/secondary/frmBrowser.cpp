#include "frmBrowser.h"

#include "platform/webengine.h"

namespace zarvo {

frmBrowser::frmBrowser()
{
    brwWebBrowser = createWebEngine(client());
    resize(700, 600);
}

void frmBrowser::Form_Load()
{
    Show();
    if (!StartingAddress.isEmpty())
        brwWebBrowser->Navigate(StartingAddress);
}

} // namespace zarvo
