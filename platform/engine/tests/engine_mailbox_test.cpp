/*
 * Checks that calls posted to an engine's mailbox run in order on the engine's thread, and that
 * the end of the engine closes the mailbox and drops what is still queued. The tests keep the
 * mailbox through a shared pointer that outlives the engine, so they can post to it afterwards.
 * Tokens captured by the calls show when the state of a dropped call is released.
 */
#include "engine/engine_mailbox.h"

#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace quorl {
namespace {

// Counts its own destruction, to show that a dropped call's captured state is released.
struct Token {
    explicit Token(std::atomic<int>* destroyed)
        : destroyed(destroyed)
    {}
    ~Token() { ++*destroyed; }
    std::atomic<int>* destroyed;
};

TEST(EngineMailbox, CallsRunInOrderOnTheEnginesThreadWithTheEngineCurrent)
{
    std::vector<int> order;
    std::vector<EngineContext*> seen;
    std::atomic<bool> done{false};
    std::shared_ptr<EngineMailbox> mailbox;
    std::atomic<bool> ready{false};
    EngineContext* engine = nullptr;
    QThread* thread = QThread::create([&] {
        EngineContext context;
        engine = &context;
        mailbox = context.mailbox();
        // Set last: the atomic store makes the engine pointer and the mailbox, both written just
        // before, visible to the waiting test thread.
        ready = true;
        QEventLoop loop;
        context.microtasks().schedule([] {});
        while (!done)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    });
    thread->start();
    while (!ready)
        QThread::yieldCurrentThread();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(mailbox->post([&, i] {
            order.push_back(i);
            seen.push_back(EngineContext::current());
        }));
    // Ending the loop is itself a mailbox call, queued behind the other hundred, so all of them
    // run before the engine goes away.
    mailbox->post([&] { done = true; });
    thread->wait();
    delete thread;
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
        // Only the pointer values are compared, since the engine has already been destroyed by
        // now.
        EXPECT_EQ(seen[i], engine);
    }
    EXPECT_TRUE(mailbox->isClosed()) << "the engine's end closes its mailbox";
    EXPECT_FALSE(mailbox->post([] {}));
}

TEST(EngineMailbox, QueuedCallsAreDroppedWhenTheEngineEnds)
{
    std::atomic<int> destroyed{0};
    bool ran = false;
    std::shared_ptr<EngineMailbox> mailbox;
    {
        EngineContext engine;
        mailbox = engine.mailbox();
        auto token = std::make_shared<Token>(&destroyed);
        EXPECT_TRUE(mailbox->post([token, &ran] { ran = true; }));
        // From here the queued call holds the only reference, so a count of 0 shows that the queue
        // keeps the state alive.
        token.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1) << "the queued call's state is released with the engine";
    // Gives any event left over from the dropped call a chance to run before checking that it did
    // not.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    auto token = std::make_shared<Token>(&destroyed);
    EXPECT_FALSE(mailbox->post([token] {}));
    token.reset();
    EXPECT_EQ(destroyed, 2) << "a call posted after the end is released at once";
}

TEST(EngineMailbox, AnEngineMayEndInsideOneOfItsOwnCalls)
{
    auto engine = std::make_unique<EngineContext>();
    std::shared_ptr<EngineMailbox> mailbox = engine->mailbox();
    bool second = false;
    // Destroys the engine while its mailbox is still running this call; the next call is already
    // queued by then and must be dropped.
    mailbox->post([&] { engine.reset(); });
    mailbox->post([&] { second = true; });
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions alone, so they are carried out explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(engine, nullptr);
    EXPECT_FALSE(second);
    EXPECT_TRUE(mailbox->isClosed());
}

} // namespace
} // namespace quorl
