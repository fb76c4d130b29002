#pragma once
// The main function of a test binary that links a floor below the program (app/): Qt Core
// only, with the German locale the program sets for itself.

#include "core/services.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#define ZARVO_CORE_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));                           \
        zarvo::core::Services services; /* the core floor's state of this test */                  \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
