/*
 * Checks that SerialTurns lets one operation run at a time, in the order of asking. Each operation
 * is a coroutine that asks for a turn, holds it over a delay on the fake clock and logs its
 * progress, so the order of the log shows when turns pass on.
 */
#include "async/serial_turns.h"

#include "async/task.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

class SerialTurnsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    SerialTurns turns;
    QStringList steps;
};

// Takes a turn, waits `millis` inside it and notes where it is.
Task<> operation(SerialTurns& turns, QStringList& steps, QString name, int millis)
{
    steps << name + QStringLiteral(" asks");
    auto next = turns.next();
    // The turn is a local of the coroutine, so it is held across the delay and ends when the body
    // finishes, after the last step is logged.
    const SerialTurns::Turn turn = co_await std::move(next);
    steps << name + QStringLiteral(" starts");
    auto wait = delay(Duration::fromMilliseconds(millis));
    co_await std::move(wait);
    steps << name + QStringLiteral(" ends");
}

TEST_F(SerialTurnsTest, OperationsRunOneAfterAnotherInTheOrderTheyAsked)
{
    auto a = operation(turns, steps, QStringLiteral("a"), 30);
    auto b = operation(turns, steps, QStringLiteral("b"), 10);
    auto c = operation(turns, steps, QStringLiteral("c"), 0);
    EXPECT_TRUE(turns.busy());
    // a takes 30 ms and b, which starts only then, 10 more; c has a zero delay, so 40 ms finish
    // all three.
    clock->advanceMillis(40);

    EXPECT_EQ(steps, (QStringList{u"a asks"_s, u"a starts"_s, u"b asks"_s, u"c asks"_s, u"a ends"_s,
                                  u"b starts"_s, u"b ends"_s, u"c starts"_s, u"c ends"_s}));
    EXPECT_FALSE(turns.busy());
}

TEST_F(SerialTurnsTest, AFreeTurnStartsAtOnceAndAWaitingOneInAMicrotask)
{
    auto a = operation(turns, steps, QStringLiteral("a"), 0);
    EXPECT_EQ(steps, (QStringList{u"a asks"_s, u"a starts"_s})) << "nobody held a turn";
    auto b = operation(turns, steps, QStringLiteral("b"), 0);
    // The third entry is "b asks": b is suspended while a holds the turn.
    EXPECT_EQ(steps.size(), 3);

    // a's zero delay fires on the next flush; b starts after a's turn ended, not inside it.
    clock->flush();
    EXPECT_EQ(steps, (QStringList{u"a asks"_s, u"a starts"_s, u"b asks"_s, u"a ends"_s,
                                  u"b starts"_s, u"b ends"_s}));
}

TEST_F(SerialTurnsTest, AMovedTurnEndsOnce)
{
    {
        auto next = turns.next();
        ASSERT_TRUE(next.await_ready());
        SerialTurns::Turn first = next.await_resume();
        // Both objects are destroyed at the end of the block, but only the one moved to still
        // holds the turn. Moving must neither end it early nor end it twice.
        SerialTurns::Turn moved = std::move(first);
        EXPECT_TRUE(turns.busy());
    }
    EXPECT_FALSE(turns.busy());
}

} // namespace
} // namespace quorl
