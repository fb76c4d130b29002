#pragma once
// Waiting in the tests for what the web engine does.
//
// The engine's browser side runs in this thread: each step of a page load is a task that the
// engine posts to Qt's event loop and that posts the next. QTest::qWait and QTest::qWaitFor
// sleep 10 ms between two rounds of events, so every such step waited for the sleep, and a pop-up
// whose page loads in 0.1 s in the program took 3.5 s in a test. waitFor sleeps only while no
// event is pending, and the QTRY_ macros of this file's includers wait the same way.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace zarvo::test {

// Handles events until condition() holds or ms have passed; says whether it holds. The condition
// is looked at after every round of events and at least every 20 ms.
template<typename Condition>
bool waitFor(Condition condition, int ms = 5000)
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(ms);
    QTimer look;
    look.start(20);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // As QTest::qWaitFor: objects let go of with deleteLater() go now, also in a nested loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return true;
    }
    return condition();
}

// Handles events for ms milliseconds.
inline void wait(int ms)
{
    waitFor([] { return false; }, ms);
}

// For the QTRY_ macros: waits as waitFor does, and says how many milliseconds it waited.
template<typename Condition>
int tryWait(Condition condition, int ms)
{
    QElapsedTimer waited;
    waited.start();
    waitFor(condition, ms);
    return int(waited.elapsed());
}

} // namespace zarvo::test

// Qt Test's QTRY_VERIFY, QTRY_COMPARE and their kin wait through this loop; it stops early, as
// Qt's does, once the test has failed. qt_test_i is the time waited, for Qt's message about a
// timeout that was too short.
#undef QTRY_LOOP_IMPL
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                                   \
    Q_UNUSED(step)                                                                                 \
    const int qt_test_i = zarvo::test::tryWait(                                                    \
        [&] { return (QTest::runningTest() && QTest::currentTestFailed()) || bool(expr); }, timeoutValue);
