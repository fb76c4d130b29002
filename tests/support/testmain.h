#pragma once
// The main function of every test binary: the application set up as the program sets it up.

#include "app/application.h"

#include <QApplication>
#include <QTest>

#define ZARVO_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        zarvo::application::registerUrlSchemes();                                                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        zarvo::application::setUp(app);                                                            \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
