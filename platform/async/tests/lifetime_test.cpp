/*
 * Checks that a coroutine waiting through an owner's lifetime learns on resuming whether the owner
 * still lives, and can leave without touching it. A token sits in the owner, watches and bound
 * callbacks are taken from it, and guard wraps an awaitable so that its result comes back empty or
 * false once the token has ended. The fake clock moves only when a test advances it, which lets a
 * test destroy the owner exactly between the start of a wait and its end.
 */
#include "async/lifetime.h"

#include "async/serial_turns.h"
#include "async/task.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorl {
namespace {

class LifetimeTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

// The count goes through a pointer to a local of the test, not into the owner, so it still works
// after the owner is destroyed.
Task<int> valueLater(int value, int* finished)
{
    auto wait = delay(Duration::fromMilliseconds(10));
    co_await std::move(wait);
    ++*finished;
    co_return value;
}

Task<> nothingLater(int* finished)
{
    auto wait = delay(Duration::fromMilliseconds(10));
    co_await std::move(wait);
    ++*finished;
}

// An owner whose coroutine writes into the owner after a wait, as the services do.
class Owner {
public:
    explicit Owner(int* finished)
        : m_finished(finished)
    {}

    // After the wait, this may point at a destroyed owner. The guarded result is therefore tested
    // before any member is used, and the early return touches only the coroutine's own frame.
    // m_finished is read before the first suspension, while the owner surely exists.
    Task<std::optional<int>> fetch(int value)
    {
        auto fetching = m_lifetime.guard(valueLater(value, m_finished));
        const std::optional<int> fetched = co_await std::move(fetching);
        if (!fetched)
            co_return std::nullopt;
        m_last = *fetched;
        co_return fetched;
    }

    Task<bool> pause()
    {
        auto pausing = m_lifetime.guard(nothingLater(m_finished));
        // A guarded task without a value yields only whether the owner lived.
        if (!co_await std::move(pausing))
            co_return false;
        ++m_pauses;
        co_return true;
    }

    int last() const { return m_last; }
    int pauses() const { return m_pauses; }

private:
    int* m_finished;
    int m_last = 0;
    int m_pauses = 0;
    // Declared last, so it is destroyed first: the lifetime ends before the other members go.
    LifetimeToken m_lifetime;
};

template <class T> Task<> storeResult(Task<T> task, std::optional<T>* out)
{
    *out = co_await task;
}

TEST_F(LifetimeTest, AGuardedAwaitYieldsTheValueWhileTheOwnerLives)
{
    int finished = 0;
    Owner owner(&finished);
    // The outer optional is filled when the coroutine ends; the inner one is empty when the owner
    // died first.
    std::optional<std::optional<int>> fetched;
    std::optional<bool> paused;
    auto fetching = storeResult(owner.fetch(7), &fetched);
    auto pausing = storeResult(owner.pause(), &paused);
    clock->advanceMillis(10);

    EXPECT_EQ(fetched, std::optional<int>(7));
    EXPECT_EQ(owner.last(), 7);
    EXPECT_EQ(paused, true);
    EXPECT_EQ(owner.pauses(), 1);
    EXPECT_EQ(finished, 2);
}

TEST_F(LifetimeTest, AnOwnerThatDiesWhileWaitingIsNeverTouched)
{
    int finished = 0;
    auto owner = std::make_unique<Owner>(&finished);
    std::optional<std::optional<int>> fetched;
    std::optional<bool> paused;
    auto fetching = storeResult(owner->fetch(7), &fetched);
    auto pausing = storeResult(owner->pause(), &paused);
    // Under AddressSanitizer a write into the destroyed owner would fail the test here.
    owner.reset();
    clock->advanceMillis(10);

    EXPECT_EQ(finished, 2) << "the awaited tasks still run to their end";
    ASSERT_TRUE(fetched.has_value()) << "the guarded coroutines end";
    EXPECT_EQ(*fetched, std::nullopt);
    EXPECT_EQ(paused, false);
}

// Waits on the clock, then takes a turn, each through the owner's lifetime.
Task<bool> waitThenTakeATurn(LifetimeWatch owner, SerialTurns& turns, int* steps)
{
    // The watch is taken by value and lives in the coroutine's frame, so it can be asked after the
    // token is gone. The turns and the step counter are references and must outlive the coroutine.
    auto waiting = owner.guard(delay(Duration::fromMilliseconds(10)));
    if (!co_await std::move(waiting))
        co_return false;
    ++*steps;
    // If the turn arrives after the owner's end, the result is empty and the turn must not stay
    // held, or later callers would wait forever.
    auto asking = owner.guard(turns.next());
    const std::optional<SerialTurns::Turn> turn = co_await std::move(asking);
    if (!turn)
        co_return false;
    ++*steps;
    co_return true;
}

TEST_F(LifetimeTest, AnyAwaitableCanBeGuardedAndATurnTakenTooLateEndsAtOnce)
{
    SerialTurns turns;
    int steps = 0;
    auto token = std::make_unique<LifetimeToken>();
    std::optional<bool> afterTheDelay;
    auto delayed = storeResult(waitThenTakeATurn(token->watch(), turns, &steps), &afterTheDelay);
    // The token dies during the delay, so the coroutine leaves before it asks for a turn and steps
    // stays 0.
    token.reset();
    clock->advanceMillis(10);
    EXPECT_EQ(afterTheDelay, false);
    EXPECT_EQ(steps, 0);

    token = std::make_unique<LifetimeToken>();
    std::optional<bool> afterTheTurn;
    std::optional<SerialTurns::Turn> held;
    // Takes the free turn by hand, calling what co_await would call, so that the test itself holds
    // it until held is reset.
    auto next = turns.next();
    ASSERT_TRUE(next.await_ready());
    held.emplace(next.await_resume());
    ASSERT_TRUE(turns.busy());
    auto waiting = storeResult(waitThenTakeATurn(token->watch(), turns, &steps), &afterTheTurn);
    clock->advanceMillis(10);
    EXPECT_EQ(steps, 1) << "waiting for the held turn";
    // The order matters: the owner ends first, then the held turn is released, so the turn is
    // handed to a coroutine whose owner is already gone.
    token.reset();
    held.reset();
    clock->flush();
    EXPECT_EQ(afterTheTurn, false);
    EXPECT_FALSE(turns.busy()) << "the turn that came too late ended at once";
}

TEST_F(LifetimeTest, WatchesAnswerWhetherTheOwnerLives)
{
    EXPECT_FALSE(LifetimeWatch().alive()) << "a watch of nothing";

    auto token = std::make_unique<LifetimeToken>();
    const LifetimeWatch watch = token->watch();
    EXPECT_TRUE(watch.alive());
    EXPECT_FALSE(token->ended());
    token.reset();
    EXPECT_FALSE(watch.alive());

    LifetimeToken ending;
    const LifetimeWatch early = ending.watch();
    // end() finishes the lifetime while the token object still exists, for earlier and later
    // watches alike.
    ending.end();
    EXPECT_TRUE(ending.ended());
    EXPECT_FALSE(early.alive());
    EXPECT_FALSE(ending.watch().alive()) << "a watch taken after the end";
}

TEST_F(LifetimeTest, BoundCallbacksRunOnlyWhileTheOwnerLives)
{
    int calls = 0;
    auto token = std::make_unique<LifetimeToken>();
    scheduleMicrotask(token->bind([&calls] { ++calls; }));
    scheduleMicrotask(token->bind([&calls] { ++calls; }));
    clock->flush();
    EXPECT_EQ(calls, 2);

    // This callback is bound and queued while the owner lives, yet it must not run: the check is
    // made at the call, not at the binding.
    scheduleMicrotask(token->bind([&calls] { ++calls; }));
    token.reset();
    clock->flush();
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace quorl
