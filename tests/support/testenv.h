#pragma once
// The folders of a test (testfolders.h), and at its end every window it left loaded closed
// before the folders go.

#include "forms/forms.h"
#include "support/runtime.h"
#include "support/testfolders.h"

#include <QCoreApplication>

namespace zarvo::test {

// The window loaded last on the test's runtime.
inline Form *newestWindow()
{
    return WindowList::Item(test::runtime(), WindowList::Count(test::runtime()) - 1);
}

class TestEnv : public TestFolders
{
public:
    ~TestEnv() { closeAllWindows(); }

    // Unloads every window still loaded, newest first, and lets deletions happen.
    static void closeAllWindows()
    {
        for (int guard = 0; WindowList::Count(test::runtime()) > 0 && guard < 1000; ++guard)
            test::newestWindow()->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace zarvo::test
