/*
 * Runs the editor's exit steps on a fake clock and checks how long a step may take, the lines the
 * observer passes on and the final report. A test fills in the actions, registers them, sets an
 * observer that collects lines, then starts the shutdown and moves the clock by hand. Registration
 * has to come first, because the run takes its steps from it.
 */
#include "editor/editor_shutdown.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "plugin_manager/preview_guest.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

Task<Result<void>> hangFor(std::int64_t ms)
{
    auto pause = delay(Duration::fromMilliseconds(ms));
    co_await std::move(pause);
    co_return Result<void>();
}

class EditorShutdownTest : public ::testing::Test {
protected:
    // Abandoned steps run to their end, as on a live engine.
    ~EditorShutdownTest() override { m_clock->advanceMillis(120000); }

    // The callback writes into a local, so the clock has to move before the return. A shutdown
    // still unfinished after ms of fake time gives an empty optional.
    std::optional<ShutdownReport> runFor(std::int64_t ms)
    {
        std::optional<ShutdownReport> report;
        auto running = EngineShutdown::current()
                           .run(m_clock->monotonicMicros() + kShutdownBudget.microseconds)
                           .then([&](ShutdownReport r) { report = std::move(r); });
        m_clock->advanceMillis(ms);
        return report;
    }

    // Declaration order matters: the engine takes the clock and the scope takes the engine, so
    // destruction goes scope, engine, clock.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QStringList m_lines;
};

TEST_F(EditorShutdownTest, AHangingFirstStepTakesTheBudgetAndEveryLaterStepStillGets150Ms)
{
    EditorShutdownActions actions;
    const auto hanging = [] { return hangFor(60'000); };
    actions.engines = hanging;
    actions.browser = hanging;
    actions.git = [] { return hangFor(10); };
    actions.debugPort = [] { return hangFor(60'000); };
    actions.agent = []() -> Task<Result<void>> {
        co_return fail(u"agent"_qs, u"the agent's process did not answer"_qs);
    };
    ASSERT_TRUE(registerEditorExitHandling(actions));
    EngineShutdown::current().setObserver(
        editorShutdownObserver([this](const QString& line) { m_lines << line; }));

    const std::optional<ShutdownReport> report = runFor(5000);
    ASSERT_TRUE(report);
    // The total is 2000 + 150 + 10 + 150 = 2310 ms. The agent fails at once, adding no time but
    // making the fourth failure. Steps left without an action are still named in the first line,
    // and neither cost time nor fail.
    EXPECT_EQ(
        m_lines,
        (QStringList{u"[shutdown] гашу: движки моделей, браузер агента, git, отладочный порт, mcp, "
                     u"агент, владелец на машину"_qs,
                     u"[shutdown] не погасло — движки моделей: не уложилось в 2000 мс — брошено"_qs,
                     u"[shutdown] не погасло — браузер агента: не уложилось в 150 мс — брошено"_qs,
                     u"[shutdown] не погасло — отладочный порт: не уложилось в 150 мс — брошено"_qs,
                     u"[shutdown] не погасло — агент: the agent's process did not answer"_qs,
                     u"[shutdown] готово за 2310 мс, не погасло: 4"_qs}));
}

TEST_F(EditorShutdownTest, StepsThatAllFinishEndWithTheBareLineAndRunOnce)
{
    int owners = 0;
    EditorShutdownActions actions;
    actions.owner = [&owners]() -> Task<Result<void>> {
        ++owners;
        co_return Result<void>();
    };
    ASSERT_TRUE(registerEditorExitHandling(actions));
    EngineShutdown::current().setObserver(
        editorShutdownObserver([this](const QString& line) { m_lines << line; }));
    ASSERT_TRUE(runFor(10));
    EXPECT_EQ(m_lines.last(), u"[shutdown] готово за 0 мс");
    // The first run used up the registered steps, so this one completes with an empty report and
    // the counter stays at 1.
    const std::optional<ShutdownReport> again = runFor(10);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->steps.empty());
    EXPECT_EQ(owners, 1);
}

TEST_F(EditorShutdownTest, APreviewGuestRegistersNoExitHandling)
{
    markPreviewGuest();
    EXPECT_FALSE(registerEditorExitHandling({}));
    EXPECT_TRUE(EngineShutdown::current().steps().empty());
}

TEST(EditorSweepLine, NamesEachProcessAndWhichWereKilled)
{
    EXPECT_EQ(sweepReportLine({}), u"");
    // A path is cut to its last part, and the flag adds a word after the process number.
    EXPECT_EQ(sweepReportLine({{101, u"sleep"_qs, false}, {102, u"/usr/bin/helper"_qs, true}}),
              u"[shutdown] зачистка: sleep (101), helper (102), насмерть — прошли мимо списка "
              u"гашения");
}

} // namespace
} // namespace quorl
