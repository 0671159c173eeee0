/*
 * Checks the per-engine slots, the notion of a current engine per thread, and the microtask queue.
 * Slots are created on first request and destroyed with their engine, which the test types record
 * in a shared log. A Scope makes an engine current until it ends, and the queue tests rely on that
 * because scheduleMicrotask() takes no engine. Two queue tests drain by hand under a fake clock,
 * while one lets a real event loop do it.
 */
#include "engine/engine_context.h"

#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl {
namespace {

// One log serves the whole program and every Registry or Service adds to it, so a test that reads
// it must clear it first.
std::vector<std::string>& destroyed()
{
    static std::vector<std::string> log;
    return log;
}

struct Registry {
    int value = 0;
    ~Registry() { destroyed().push_back("Registry"); }
};

// Uses Registry while it is created, so Registry exists first and must outlive it.
struct Service {
    // Asks for another slot while its own is still being built, so slot() has to cope with a
    // nested creation.
    Service() { EngineContext::require().slot<Registry>().value = 7; }
    ~Service()
    {
        destroyed().push_back("Service");
        // Still reachable while Service goes away.
        EXPECT_NE(EngineContext::require().findSlot<Registry>(), nullptr);
    }
};

TEST(EngineContext, SlotsAreCreatedOnceAndDestroyedNewestFirst)
{
    destroyed().clear();
    {
        EngineContext engine;
        EngineContext::Scope scope(engine);
        Service& service = engine.slot<Service>();
        EXPECT_EQ(&service, &engine.slot<Service>());
        EXPECT_EQ(engine.slot<Registry>().value, 7);
    }
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"Service", "Registry"}));
}

TEST(EngineContext, EnginesDoNotShareSlotsAndScopesNest)
{
    EngineContext first;
    EngineContext second;
    // Constructing an engine does not make it current; only a Scope does.
    EXPECT_EQ(EngineContext::current(), nullptr);
    {
        EngineContext::Scope a(first);
        first.slot<Registry>().value = 1;
        {
            EngineContext::Scope b(second);
            EXPECT_EQ(EngineContext::current(), &second);
            EXPECT_EQ(second.slot<Registry>().value, 0);
        }
        EXPECT_EQ(EngineContext::current(), &first);
    }
    EXPECT_EQ(EngineContext::current(), nullptr);
    // The slot belongs to the engine and not to the Scope, so the value outlives the Scope and can
    // be found without one.
    EXPECT_EQ(first.findSlot<Registry>()->value, 1);
}

TEST(EngineContext, EachThreadHasItsOwnCurrentEngine)
{
    EngineContext mainEngine;
    EngineContext::Scope scope(mainEngine);
    // Starts as non-null, so the null expected below can only come from the worker's own read.
    EngineContext* seenOnWorker = &mainEngine;
    int workerValue = -1;
    QThread* worker = QThread::create([&]() {
        seenOnWorker = EngineContext::current();
        EngineContext workerEngine;
        EngineContext::Scope workerScope(workerEngine);
        workerEngine.slot<Registry>().value = 42;
        workerValue = EngineContext::require().slot<Registry>().value;
    });
    worker->start();
    // The worker writes to this function's locals by reference, so they may be read only after it
    // has finished.
    worker->wait();
    delete worker;
    EXPECT_EQ(seenOnWorker, nullptr);
    EXPECT_EQ(workerValue, 42);
    EXPECT_EQ(mainEngine.slot<Registry>().value, 0);
}

TEST(MicrotaskQueue, RunsInOrderIncludingTasksAddedWhileDraining)
{
    EngineContext engine({std::make_shared<FakeClock>(), {}});
    EngineContext::Scope scope(engine);
    std::vector<int> order;
    scheduleMicrotask([&] {
        order.push_back(1);
        // Added while task 1 runs, when task 2 is already queued, so it lands behind it and the
        // order is 1, 2, 3.
        scheduleMicrotask([&] { order.push_back(3); });
    });
    scheduleMicrotask([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty()) << "scheduling never runs the task at once";
    engine.microtasks().drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MicrotaskQueue, TheEventLoopDrainsItBeforeOtherPostedWork)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    std::vector<int> order;
    QEventLoop loop;
    // Posted before the microtask is scheduled, so plain posting order would give 2, 1.
    QMetaObject::invokeMethod(
        &loop,
        [&] {
            order.push_back(2);
            loop.quit();
        },
        Qt::QueuedConnection);
    scheduleMicrotask([&] { order.push_back(1); });
    loop.exec();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MicrotaskQueue, AThrowingTaskDoesNotStopTheOthers)
{
    EngineContext engine({std::make_shared<FakeClock>(), {}});
    EngineContext::Scope scope(engine);
    bool ranAfter = false;
    // The exception has to stay inside drain(); if it ended the drain, ranAfter would remain
    // false.
    scheduleMicrotask([] { throw std::runtime_error("boom"); });
    scheduleMicrotask([&] { ranAfter = true; });
    engine.microtasks().drain();
    EXPECT_TRUE(ranAfter);
}

} // namespace
} // namespace quorl
