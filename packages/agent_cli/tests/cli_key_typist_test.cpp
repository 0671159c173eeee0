/*
 * Checks what the typist sends to the terminal and at which moment, without any real waiting. The
 * fixture gives the typist two callbacks: one records the bytes with the current fake time, the
 * other adds the requested pause to that time. Tests then compare `typed` and `nowMs` with exact
 * values, and reset both between runs on the same typist. A separate table covers how text is
 * flattened to a single line.
 */
#include "agent_cli/cli_key_planners.h"
#include "agent_cli/cli_key_typist.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The typist over a recorder: every key with the fake time it was typed at, waits that only move
// the fake time on.
class CliKeyTypistTest : public ::testing::Test {
protected:
    struct Typed {
        std::int64_t atMs;
        QByteArray bytes;
        friend bool operator==(const Typed&, const Typed&) = default;
    };

    CliKeyTypist typist()
    {
        CliKeyTypist::Collaborators with;
        with.type = [this](const QByteArray& bytes) {
            typed.push_back({nowMs, bytes});
            return true;
        };
        with.wait = [this](Duration pause) -> Task<> {
            nowMs += pause.inMilliseconds();
            // Runs after the time has moved, so a test can change what is on screen at a chosen
            // millisecond.
            if (onWait)
                onWait(nowMs);
            co_return;
        };
        return CliKeyTypist(with);
    }

    template <class T> T run(Task<T> task)
    {
        std::optional<T> result = testing_support::runToEnd(std::move(task));
        return std::move(result).value();
    }
    void run(Task<> task)
    {
        bool done = false;
        auto keeper = testing_support::markDone(std::move(task), &done);
        EXPECT_TRUE(testing_support::spinUntil([&] { return done; }));
    }

    // Declaration order matters: the engine is built from the clock, and the scope from the
    // engine.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    std::int64_t nowMs = 0;
    std::vector<Typed> typed;
    std::function<void(std::int64_t)> onWait;
};

TEST_F(CliKeyTypistTest, OneArrowPerRowEightyMillisecondsApartThenAPause)
{
    CliKeyTypist keys = typist();
    run(keys.navigate(0, 3));
    EXPECT_EQ(typed, (std::vector<Typed>{{0, cli_keys::down}, {80, cli_keys::down},
                                         {160, cli_keys::down}}));
    // Arrows at 0, 80 and 160, a pause to 240, then the closing pause to 320.
    EXPECT_EQ(nowMs, 320) << "80 ms after the last arrow, and another 80 ms";

    typed.clear();
    nowMs = 0;
    run(keys.navigate(2, 1));
    EXPECT_EQ(typed, (std::vector<Typed>{{0, cli_keys::up}}));
    typed.clear();
    nowMs = 0;
    run(keys.navigate(1, 1));
    EXPECT_TRUE(typed.empty()) << "the cursor is on the row already";
    EXPECT_EQ(nowMs, 80) << "only the one pause before Enter";
}

TEST_F(CliKeyTypistTest, ShiftTabsAreOneHundredTwentyMillisecondsApart)
{
    CliKeyTypist keys = typist();
    run(keys.pressEach({cli_keys::shiftTab, cli_keys::shiftTab, cli_keys::shiftTab},
                       CliKeyTypist::kShiftTabPause));
    EXPECT_EQ(typed, (std::vector<Typed>{{0, cli_keys::shiftTab},
                                         {120, cli_keys::shiftTab},
                                         {240, cli_keys::shiftTab}}));
}

TEST_F(CliKeyTypistTest, AnAnswerLandsWhenTheMenuIsGoneSevenHundredMillisecondsLater)
{
    CliKeyTypist keys = typist();
    bool menuShown = true;
    // The predicate reports the menu as still shown; the wait that reaches 700 clears it, so the
    // answer counts as landed.
    onWait = [&](std::int64_t at) { menuShown = at < 700; };
    EXPECT_TRUE(run(keys.answerLanded([&] { return menuShown; })));
    EXPECT_EQ(nowMs, 700);

    nowMs = 0;
    // Without this reset the old callback would hide the menu again at 700 and the failing case
    // would succeed.
    onWait = {};
    menuShown = true;
    EXPECT_FALSE(run(keys.answerLanded([&] { return menuShown; })));
}

TEST_F(CliKeyTypistTest, TheFieldIsCheckedAtOnceAndEveryFiftyMillisecondsForTwoSeconds)
{
    CliKeyTypist keys = typist();
    std::vector<std::int64_t> checks;
    EXPECT_TRUE(run(keys.fieldOpened([&] {
        checks.push_back(nowMs);
        // True means not open yet: the looks at 0, 50 and 100 fail and the one at 150 succeeds.
        return nowMs < 150;
    })));
    EXPECT_EQ(checks, (std::vector<std::int64_t>{0, 50, 100, 150}));

    nowMs = 0;
    checks.clear();
    EXPECT_FALSE(run(keys.fieldOpened([&] {
        checks.push_back(nowMs);
        return true;
    })));
    EXPECT_EQ(nowMs, 2000);
    EXPECT_EQ(checks.back(), 2000) << "one last look when the time is up";
}

TEST(TypedLineTextTest, ControlsAreDroppedAndLineBreaksBecomeSpaces)
{
    // A CR LF pair gives one space, not two, and U+2028 counts as a line break. A tab is dropped
    // rather than replaced. Of an escape sequence only the ESC goes, so its printable rest `[B`
    // stays.
    const struct {
        QString input;
        QString typed;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\x1b[Bb"), QStringLiteral("a[Bb")},
        {QStringLiteral("one\r\ntwo\nthree\rfour"), QStringLiteral("one two three four")},
        {QStringLiteral("tab\there\x03\x7f"), QStringLiteral("tabhere")},
        {QStringLiteral("line\u2028sep"), QStringLiteral("line sep")},
        {QStringLiteral("emoji 🎉 и кириллица"), QStringLiteral("emoji 🎉 и кириллица")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typedLineText(c.input), c.typed) << c.input.toStdString();
}

} // namespace
} // namespace quorl
