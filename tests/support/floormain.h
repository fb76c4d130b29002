#pragma once
// The main function of a test binary that links a floor below the program (app/): Qt Core
// only, with the German locale the program sets for itself.

#include "support/testfolders.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#define ZARVO_CORE_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));                           \
        zarvo::core::FileLayer disk; /* the disk and program folder of this test */                \
        zarvo::test::currentDisk() = &disk;                                                        \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
