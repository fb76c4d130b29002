#pragma once
// The main function of a test binary whose windows stand on the forms floor without the
// program (app/): the parts of the program's set-up that windows need by themselves — the
// German locale, the application's name, the font substitutes and the dialog font, no end of
// the program with its last window — and a window runtime of the test's own.

#include "core/appinfo.h"
#include "support/testfolders.h"
#include "forms/forms.h"
#include "forms/layout.h"
#include "support/runtime.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTest>

namespace zarvo::test {

inline void setUpForms(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::setApplicationName(appinfo::title());
    layout::registerFontSubstitutes();
    app.setFont(layout::dialogFont());
    QApplication::setQuitOnLastWindowClosed(false);
}

// The runtime that the test's main made.
inline forms::Runtime *&currentRuntime()
{
    static forms::Runtime *made = nullptr;
    return made;
}
inline forms::Runtime &runtime()
{
    return *currentRuntime();
}

// What a test of the forms floor alone adds to the runtime: nothing.
struct NothingMore
{
};

} // namespace zarvo::test

// With More: what the test's windows need beside the runtime, made after it and gone before it.
#define ZARVO_FORMS_TEST_MAIN_WITH(TestClass, More)                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        zarvo::test::setUpForms(app);                                                              \
        zarvo::core::FileLayer disk; /* the disk and program folder of this test */                \
        zarvo::test::currentDisk() = &disk;                                                        \
        zarvo::forms::Runtime runtime; /* the window list and shared windows of this test */       \
        zarvo::test::currentRuntime() = &runtime;                                                  \
        [[maybe_unused]] More more;                                                                \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define ZARVO_FORMS_TEST_MAIN(TestClass) ZARVO_FORMS_TEST_MAIN_WITH(TestClass, zarvo::test::NothingMore)
