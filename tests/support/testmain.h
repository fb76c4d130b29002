#pragma once
// The main function of every test binary: the application set up as the program sets it up.

#include "app/application.h"
#include "app/program.h"
#include "support/eventwait.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace zarvo::test {
// The program object of the running test binary, for tests that make engines of their own.
inline Program *&currentProgram()
{
    static Program *program = nullptr;
    return program;
}
inline QtEngineContext &engineContext()
{
    return currentProgram()->engineContext();
}

// A long test binary runs as several CTest tests, each with ZARVO_TEST_SHARD="i/n" set: shard i
// (1 to n) runs the test functions whose place among the class's test functions is i modulo n,
// so that every function runs in exactly one shard, also one added later. Functions named on the
// command line run as named.
inline int execShard(QObject &tc, int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString shard = qEnvironmentVariable("ZARVO_TEST_SHARD");
    const QStringList withValue{QStringLiteral("-o"), QStringLiteral("-maxwarnings"), QStringLiteral("-seed"),
                                       QStringLiteral("-eventdelay"), QStringLiteral("-keydelay"),
                                       QStringLiteral("-mousedelay")};
    bool named = false;
    for (int i = 1; i < arguments.size(); ++i) {
        if (withValue.contains(arguments.at(i)))
            ++i;
        else if (!arguments.at(i).startsWith(QLatin1Char('-')))
            named = true;
    }
    if (shard.isEmpty() || named)
        return QTest::qExec(&tc, arguments);
    bool indexOk = false, countOk = false;
    const int index = shard.section(QLatin1Char('/'), 0, 0).toInt(&indexOk);
    const int count = shard.section(QLatin1Char('/'), 1, 1).toInt(&countOk);
    if (!indexOk || !countOk || count < 1 || index < 1 || index > count) {
        std::fprintf(stderr, "ZARVO_TEST_SHARD is not i/n: %s\n", qPrintable(shard));
        return 2;
    }
    const QStringList fixtures{QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
                                      QStringLiteral("init"), QStringLiteral("cleanup")};
    const QMetaObject *meta = tc.metaObject();
    int place = 0;
    QStringList chosen;
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || name.endsWith(QLatin1String("_data")) || fixtures.contains(name))
            continue;
        if (place++ % count == index - 1)
            chosen << name;
    }
    if (chosen.isEmpty()) {
        std::fprintf(stderr, "shard %s of %d test functions has none\n", qPrintable(shard), place);
        return 2;
    }
    return QTest::qExec(&tc, arguments + chosen);
}
} // namespace zarvo::test

#define ZARVO_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        zarvo::application::registerUrlSchemes();                                                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        zarvo::Program program(app);                                                               \
        zarvo::test::currentProgram() = &program;                                                  \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return zarvo::test::execShard(tc, argc, argv);                                             \
    }
