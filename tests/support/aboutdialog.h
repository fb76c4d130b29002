#pragma once
// The about dialog shown modally, and a test's look at it while it is open.

#include "forms/forms.h"
#include "support/runtime.h"
#include "info/frmAbout1.h"
#include "support/eventwait.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>

namespace zarvo::test {

// Runs check while the about dialog that open() shows modally is open; check must close it.
// The dialog is closed in any case, so a failed check cannot leave the test waiting.
inline void whileAboutOpen(const std::function<void(frmAbout1 *)> &check, const std::function<void()> &open)
{
    QTimer::singleShot(0, [check] {
        frmAbout1 *about = forms::sharedIfLoaded<frmAbout1>(test::runtime());
        const auto closeAnyway = qScopeGuard([] {
            if (frmAbout1 *still = forms::sharedIfLoaded<frmAbout1>(test::runtime()))
                still->Unload();
        });
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        check(about);
    });
    open();
}

} // namespace zarvo::test
