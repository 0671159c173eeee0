#include "async/event_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

namespace quorl {
namespace {

// The calling thread's CPU time in milliseconds.
double threadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// A loop that waits for something that does not come sleeps: a spinning loop spends about all of
// the 400 ms on the processor, a sleeping one a few milliseconds, on any machine.
TEST(ProcessEventsOrWaitTest, WaitingForNothingLeavesTheProcessorFree)
{
    const double before = threadCpuMillis();
    QDeadlineTimer waiting(400);
    int rounds = 0;
    while (!waiting.hasExpired()) {
        processEventsOrWait(20);
        ++rounds;
    }
    EXPECT_LT(threadCpuMillis() - before, 100.0);
    EXPECT_LT(rounds, 100) << "each round waits for its time when nothing comes";
}

// What is pending runs at once, and an event posted from another thread ends the wait early.
TEST(ProcessEventsOrWaitTest, PendingAndPostedEventsEndTheWait)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    processEventsOrWait(10'000);
    EXPECT_TRUE(fired);

    bool posted = false;
    QElapsedTimer elapsed;
    elapsed.start();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
    });
    while (!posted && elapsed.elapsed() < 10'000)
        processEventsOrWait(10'000);
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_LT(elapsed.elapsed(), 9'000) << "the posted event, not the time limit, ended the wait";
}

} // namespace
} // namespace quorl
