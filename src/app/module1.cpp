#include "module1.h"

#include "browser/frmMain.h"
#include "chrome/windows.h"
#include "frmSplash.h"
#include "forms/forms.h"
#include "forms/ui.h"

#include <QPointer>
#include <cmath>

namespace zarvo::Module1 {
frmMain *mainWindow()
{
    return qobject_cast<frmMain *>(windows::startupWidget());
}

void setMainWindow(frmMain *window)
{
    windows::setStartupWindow(window);
}

namespace {
// The engine view sets up its drawing (GL context, first frame) when its window is first
// shown. Doing that off the screen while the splash screen is up lets the main window appear
// at once when the wait ends.
void prepareFirstShow(QWidget *window)
{
    if (!window || window->isVisible())
        return;
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    window->show();
    window->hide();
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
}
} // namespace

void Main(forms::Runtime &runtime, const core::FileLayer &disk, WindowOpener &opener, BrowsingHistory *history)
{
    frmSplash &splash = forms::shared<frmSplash>(runtime);
    splash.Show();
    splash.Refresh();

    auto *window = new frmMain(runtime, disk, opener, history);
    setMainWindow(window);
    window->Load();
    prepareFirstShow(window);

    // The wait runs on a monotonic clock, so it ends two seconds later also across midnight.
    // Between passes it sleeps until an event comes or the time is up, instead of spinning,
    // so that the engine loading behind the splash screen gets the processor.
    Clock &clock = runtime.ui.monotonicClock();
    const double start = clock.clockSeconds();
    for (;;) {
        const double now = clock.clockSeconds();
        // A stop request during the wait closes every window: nothing is left to wait for.
        if (now >= start + kSplashSeconds || WindowList::Count(runtime) == 0)
            break;
        const int leftMs = static_cast<int>(std::ceil((start + kSplashSeconds - now) * 1000.0));
        runtime.ui.eventPump().pumpEvents(leftMs);
    }

    if (frmSplash *loaded = forms::sharedIfLoaded<frmSplash>(runtime))
        loaded->Unload();
    if (mainWindow() && mainWindow()->isLoaded())
        mainWindow()->Show();
}

} // namespace zarvo::Module1
