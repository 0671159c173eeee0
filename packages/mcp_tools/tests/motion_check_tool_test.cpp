// "quorl_motion_check" through the registry over a stand-in for the preview's screen facts at a
// moment: the moments it asks for, its refusals, the moments it drops, the type errors, and the
// report with the source lines read inside the project.

#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "mcp_test_support.h"
#include "mcp_tools/motion_check_tool.h"
#include "mcp_tools/tool_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultIsError;
using testing::resultText;

// What the stand-in preview draws at a moment: facts as JSON (%ROOT% stands for the workspace),
// or nothing for no answer.
using MotionAnswer = std::function<std::optional<QString>(double seconds)>;

// A still frame: a box on a 400×300 stage, drawn at the moment asked.
std::optional<QString> stillFrameAt(double seconds)
{
    // The moment goes back out as `at`, which the tool compares with the moment it asked for.
    // Tests that need a late preview pass a shifted value here instead of building other facts.
    return uR"({"v": 1, "at": %1, "root": [400, 300], "n": [
        {"i": 0, "n": "Stage", "w": 400, "h": 300},
        {"i": 1, "n": "Box", "p": 0, "x": 10, "y": 10, "w": 40, "h": 40, "bg": "#F00"}]})"_qs.arg(
        seconds);
}

// Each test gets a registry on a fresh temporary workspace. `answerWith` installs the preview's
// answer, `check` runs the tool to its end, and `asked` keeps the moments the tool requested in
// order, so a test can judge both the report and the requests behind it.
class MotionCheckToolTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the temporary folder exists by now; its path
    // replaces the "." the registry was constructed with.
    MotionCheckToolTest() { registry.setWorkspace(workspace.path()); }

    // Runs one call to completion. A missing result means the registry knows no such tool; that
    // fails the test but still returns an empty Value, so the caller's own expectations can run. A
    // ToolError passes through to the caller, which the EXPECT_THROW tests rely on.
    Value check(const char* args)
    {
        auto calling = registry.call(u"quorl_motion_check"_qs, json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << "the registry has no quorl_motion_check";
        return result.value_or(Value());
    }
    // May be called again within a test: the new handler replaces the old one, while `asked` keeps
    // growing until the test clears it.
    void answerWith(MotionAnswer answer)
    {
        // The lambda only forwards to a static coroutine. Were the lambda itself the coroutine,
        // its captures would live in the closure object and not in the coroutine frame, and could
        // be gone when the task resumes.
        registry.handlers().motionFacts = [this, answer](Value args) {
            return answered(this, answer, std::move(args));
        };
    }
    // `answer` and `args` are taken by value so that the coroutine frame owns its copies. `test`
    // is a bare pointer, so the fixture must outlive the task; `check` awaits it before returning.
    static Task<std::optional<Value>> answered(MotionCheckToolTest* test, MotionAnswer answer,
                                               Value args)
    {
        const double seconds = args.toMap()->value(Value(u"seconds"_qs)).toNumber();
        // Recorded before the answer is known, so moments left unanswered or refused count as
        // asked too.
        test->asked.push_back(seconds);
        std::optional<QString> facts = answer(seconds);
        if (!facts)
            co_return std::nullopt;
        // The temporary folder's path is known only at run time, so the scenes write %ROOT% in
        // their source paths and it is filled in here.
        facts->replace(u"%ROOT%"_qs, test->workspace.path());
        // Text that is not valid JSON becomes an empty Value, not a missing answer.
        co_return decodeJson(*facts).value_or(Value());
    }
    // The size assertion leaves only this helper when it fails, which keeps the loop inside both
    // vectors. Moments are computed in floating point, hence the small tolerance in place of
    // equality.
    void expectAsked(const std::vector<double>& moments)
    {
        ASSERT_EQ(asked.size(), moments.size());
        for (std::size_t i = 0; i < moments.size(); ++i)
            EXPECT_NEAR(asked[i], moments[i], 1e-9) << i;
    }

    // Declaration order matters: the engine is built from the clock and the scope from the engine,
    // and they are torn down in reverse.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("motion")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir workspace;
    ToolRegistry registry{u"."_qs};
    std::vector<double> asked;
};

TEST_F(MotionCheckToolTest, ArgumentsAreRefusedBeforeThePreviewIsAsked)
{
    const QString unreadable =
        u"**Error:** quorl_motion_check: `from` and `to` must be seconds (1.5) or durations "
        u"(\"800ms\")."_qs;
    const QString tooFew =
        u"**Error:** quorl_motion_check: `samples` must be at least 2 — one frame is not a span."_qs;
    // A bound may be a number of seconds or a text with a unit, and a bare unit such as "msms" or
    // an empty text is neither. `samples` is cut to a whole number before the limit is checked, so
    // 1.9 counts as 1 and is refused. The allowed range is 2 to 36, and 37 is the first value past
    // it.
    const struct {
        const char* args;
        QString error;
    } cases[] = {
        {"{}", unreadable},
        {R"({"from": 0})", unreadable},
        {R"({"from": "abc", "to": 1})", unreadable},
        {R"({"from": "msms", "to": 1})", unreadable},
        {R"({"from": "", "to": 1})", unreadable},
        {R"({"from": true, "to": 1})", unreadable},
        {R"({"from": 2, "to": "1.5s"})",
         u"**Error:** quorl_motion_check: `to` (1.5) is before `from` (2.0)."_qs},
        {R"({"from": "1500ms", "to": 1})",
         u"**Error:** quorl_motion_check: `to` (1.0) is before `from` (1.5)."_qs},
        {R"({"from": 0, "to": 1, "samples": 1})", tooFew},
        {R"({"from": 0, "to": 1, "samples": 1.9})", tooFew},
        {R"({"from": 0, "to": 1, "samples": -4})", tooFew},
        {R"({"from": 0, "to": 1, "samples": 37})",
         u"**Error:** quorl_motion_check: 37 samples is past the 36 this measures."_qs},
    };
    // A working preview is in place on purpose: if a refused call still reached it, `asked` would
    // not be empty at the end.
    answerWith(stillFrameAt);
    for (const auto& c : cases) {
        const Value result = check(c.args);
        EXPECT_TRUE(resultIsError(result)) << c.args;
        EXPECT_EQ(resultText(result), c.error) << c.args;
    }
    // A `samples` of the wrong type is thrown as a ToolError, whereas an unreadable `from` or `to`
    // comes back as an error result with a text.
    EXPECT_THROW((void)check(R"({"from": 0, "to": 1, "samples": "5"})"), ToolError);
    EXPECT_TRUE(asked.empty());

    // With valid arguments and an empty handler, the absent preview is the one thing left to
    // refuse.
    registry.handlers().motionFacts = {};
    const Value result = check(R"({"from": 0, "to": 1})");
    EXPECT_TRUE(resultIsError(result));
    EXPECT_EQ(resultText(result),
              u"**Error:** No live preview — open the scene and start the preview to measure it.");
}

TEST_F(MotionCheckToolTest, MomentsAreSpreadEvenlyOverTheSpanBothEndsIncluded)
{
    answerWith(stillFrameAt);
    // Three samples over 0.2 to 1.2 make two steps of (1.2 - 0.2) / 2 = 0.5, giving 0.2, 0.7 and
    // 1.2.
    EXPECT_FALSE(resultIsError(check(R"({"from": "200ms", "to": "1.2s", "samples": 3})")));
    expectAsked({0.2, 0.7, 1.2});

    asked.clear();
    // 2.9 is cut to 2, not rounded to 3, so just the two ends are asked.
    EXPECT_FALSE(resultIsError(check(R"({"from": 0, "to": 1, "samples": 2.9})")));
    expectAsked({0, 1});

    asked.clear();
    // Without `samples` the tool takes twelve. Twelve moments make eleven steps, and 5.5 / 11 =
    // 0.5, which is why many tests here use a span of 5.5 seconds.
    EXPECT_FALSE(resultIsError(check(R"({"from": 0, "to": 5.5})")));
    expectAsked({0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5});

    // One moment measured twelve times is no span, so it has no stretch of dead air either.
    asked.clear();
    // Equal ends are accepted; the refusal is for a `to` that lies before `from`.
    const Value same = check(R"({"from": 1, "to": 1})");
    EXPECT_FALSE(resultIsError(same));
    EXPECT_EQ(resultText(same), u"Проблем не найдено: 1s–1s, 12 кадров.");
    expectAsked(std::vector<double>(12, 1.0));
}

TEST_F(MotionCheckToolTest, ThePreviewsRefusalOrAnotherFactsVersionStopsTheMeasurement)
{
    // The preview's own `error` text is passed on unchanged behind the error prefix. The version
    // has to be 1, and facts without a version are refused just like those with another one,
    // reported as null.
    const struct {
        const char* facts;
        const char* error;
    } cases[] = {
        {R"({"error": "A film is being exported — wait for it to finish."})",
         "**Error:** A film is being exported — wait for it to finish."},
        {R"({"v": 2, "n": []})",
         "**Error:** Screen facts are version 2; this tool reads 1. The editor and its preview "
         "engine are out of step — restart the preview."},
        {R"({"n": []})",
         "**Error:** Screen facts are version null; this tool reads 1. The editor and its "
         "preview engine are out of step — restart the preview."},
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so the moments of the previous case have to go before the
        // count below means anything.
        asked.clear();
        // The second moment answers with the refusal; nothing after it is asked.
        answerWith([&c](double seconds) -> std::optional<QString> {
            // The moments are 0, 0.5, 1 and so on; a window around 0.5 picks the second one
            // without comparing a computed double for equality.
            if (seconds > 0.4 && seconds < 0.6)
                return QString::fromUtf8(c.facts);
            return stillFrameAt(seconds);
        });
        const Value result = check(R"({"from": 0, "to": 5.5})");
        EXPECT_TRUE(resultIsError(result)) << c.facts;
        EXPECT_EQ(resultText(result), QString::fromUtf8(c.error)) << c.facts;
        // Two requests, the good first one and the refused second one, show that the remaining ten
        // were not made.
        EXPECT_EQ(asked.size(), 2u) << c.facts;
    }
}

TEST_F(MotionCheckToolTest, UnansweredMomentsAreSkippedAndTooFewAreNoSpan)
{
    answerWith([](double seconds) -> std::optional<QString> {
        // The first moment is `from` itself, exactly 0, so the equality holds for that one
        // request.
        return seconds == 0 ? stillFrameAt(seconds) : std::nullopt;
    });
    const Value one = check(R"({"from": 0, "to": 5.5})");
    EXPECT_TRUE(resultIsError(one));
    EXPECT_EQ(resultText(one),
              u"**Error:** The preview answered for 1 of 12 moments — not enough to measure a "
              u"span. It may not have rendered yet, or this backend cannot report screen facts.");
    // A missing answer does not end the run as a refusal does: all twelve moments are still tried
    // before the result is judged.
    EXPECT_EQ(asked.size(), 12u);

    // The span judged is that of the frames kept.
    answerWith([](double seconds) -> std::optional<QString> {
        // Keeps the moments 0 and 0.5. Two frames are the fewest the tool accepts, and too few for
        // dead air although they are identical, so the report finds no problem.
        return seconds < 0.75 ? stillFrameAt(seconds) : std::nullopt;
    });
    const Value two = check(R"({"from": 0, "to": 5.5})");
    EXPECT_FALSE(resultIsError(two));
    EXPECT_EQ(resultText(two), u"Проблем не найдено: 0s–0.5s, 2 кадра.");
}

TEST_F(MotionCheckToolTest, FramesDrawnAtAnotherMomentAreDroppedAndNamed)
{
    // A playing preview draws half a second late.
    answerWith([](double seconds) { return stillFrameAt(seconds + 0.5); });
    const Value playing = check(R"({"from": 0, "to": 5.5})");
    EXPECT_TRUE(resultIsError(playing));
    EXPECT_EQ(resultText(playing),
              u"**Error:** The preview drew other moments than the ones asked for (asked 0s, "
              u"drawn 0.5s; 12 of 12) — it is playing or exporting. Pause it, or wait for the "
              u"export to finish, and measure again.");

    // One frame kept is still too few; the dropped one is the one named.
    answerWith([](double seconds) -> std::optional<QString> {
        // Frame 0 is kept, the frame asked at 0.5 is 0.4 s off, and the other ten go unanswered.
        // Both kinds of loss occur here, and the message about other moments is the one given,
        // counting the single dropped frame.
        if (seconds == 0)
            return stillFrameAt(seconds);
        if (seconds == 0.5)
            return stillFrameAt(0.9);
        return std::nullopt;
    });
    EXPECT_EQ(resultText(check(R"({"from": 0, "to": 5.5})")),
              u"**Error:** The preview drew other moments than the ones asked for (asked 0.5s, "
              u"drawn 0.9s; 1 of 12) — it is playing or exporting. Pause it, or wait for the "
              u"export to finish, and measure again.");

    // Within 0.02 s a frame is the moment asked; with two or more kept the report gets a note.
    answerWith([](double seconds) {
        // The moments 0, 0.5 and 1 come back 0.015 s late and are kept; the nine from 1.5 on come
        // back 0.5 s late and are dropped. The report's span reads 0s–1s, so kept frames carry the
        // moment asked and not the one drawn.
        return stillFrameAt(seconds < 1.25 ? seconds + 0.015 : seconds + 0.5);
    });
    const Value noted = check(R"({"from": 0, "to": 5.5})");
    EXPECT_FALSE(resultIsError(noted));
    EXPECT_EQ(resultText(noted),
              u"## Motion check — 0s–1s, 3 frames\n"
              u"\n"
              u"I dead_air @0s–1s · Nothing on screen changes between 0s and 1s — 100% of the "
              u"span checked\n"
              u"\n"
              u"_9 of 12 moments were dropped: the preview drew another second there (asked "
              u"1.5s, drawn 2s)._");
}

// Both answers carry the right version, so they get past the version check and fail while the
// fields are read. That throws a ToolError, unlike a wrong version, which returns an error result.
TEST_F(MotionCheckToolTest, FactsOfTheWrongShapeAreTheCallersTypeError)
{
    answerWith(
        [](double) { return std::optional<QString>(uR"({"v": 1, "at": "now", "n": []})"_qs); });
    EXPECT_THROW((void)check(R"({"from": 0, "to": 1})"), ToolError);
    answerWith(
        [](double) { return std::optional<QString>(uR"({"v": 1, "n": [{"i": "zero"}]})"_qs); });
    EXPECT_THROW((void)check(R"({"from": 0, "to": 1})"), ToolError);
}

// A box that moves 5 px a frame and jumps 40 px between frames 5 and 6, a panel clipped away in
// every frame and a text that reads "null", all from one scene file.
std::optional<QString> jumpingSceneAt(double seconds)
{
    // Turns the moment back into a frame number, so it fits frames 0.5 s apart; rounding absorbs
    // small errors in the computed moment.
    const int frame = int(std::lround(seconds / 0.5));
    // Frame 5 stands at 25 and frame 6 at 30 + 35 = 65. The extra 35 stays on afterwards, so later
    // steps are 5 px again and there is one jump, not a jump and a return.
    const int x = 5 * frame + (frame >= 6 ? 35 : 0);
    return uR"({"v": 1, "at": %1, "root": [400, 300], "n": [
        {"i": 0, "n": "Stage", "w": 400, "h": 300},
        {"i": 1, "n": "Panel", "p": 0, "x": 200, "y": 200, "w": 50, "h": 50, "bg": "#00F",
         "cl": [0, 0, 0, 0], "s": ["%ROOT%/quorl/scene.quorl", 16, 30]},
        {"i": 3, "n": "Text", "p": 0, "x": 10, "y": 100, "w": 100, "h": 20, "t": "null",
         "s": ["%ROOT%/quorl/scene.quorl", 8, 12]},
        {"i": 5, "n": "Box", "p": 0, "x": %2, "y": 10, "w": 40, "h": 40, "bg": "#F00",
         "s": ["%ROOT%/quorl/scene.quorl", 24, 30]}]})"_qs.arg(seconds)
        .arg(x);
}

TEST_F(MotionCheckToolTest, TheReportNamesTheProblemsWithTheirMomentsAndSourceLines)
{
    // The scene has to exist on disk inside the workspace, because the line numbers in the report
    // come from reading it.
    ASSERT_TRUE(createFolderInside(workspace.path(), u"quorl"_qs).has_value());
    ASSERT_TRUE(writeTextFileAtomically(QDir(workspace.path()).filePath(u"quorl/scene.quorl"_qs),
                                        u"Stage\n  Text\n  Panel\n  Box\n"_qs)
                    .has_value());
    answerWith(jumpingSceneAt);
    // The default twelve samples over 5.5 s put the frames 0.5 s apart, the spacing
    // `jumpingSceneAt` counts in.
    const Value report = check(R"({"from": 0, "to": "5500ms"})");
    EXPECT_FALSE(resultIsError(report));
    // The box moves in every step, so no dead air joins the list. Findings about motion come
    // first, in the order of the check table, and problems seen within single frames follow under
    // their own heading.
    EXPECT_EQ(resultText(report),
              u"## Motion check — 0s–5.5s, 12 frames\n"
              u"\n"
              u"W dead_layer e1 · Panel is in its window in 12 of 12 frames of 0s–5.5s and "
              u"visible in none — it is built, and never shown · quorl/scene.quorl:3\n"
              u"W value_jump e5 @2.5s–3s · Box moves 40px between 2.5s–3s while its other steps "
              u"are about 5px — a key is missing or lands at the wrong moment · "
              u"quorl/scene.quorl:4\n"
              u"\n"
              u"### In the frame, at these moments\n"
              u"E empty_text e3 · Text shows the text \"null\" — a binding with no fallback · in "
              u"every frame · quorl/scene.quorl:2");
}

// The reader returns a file's text or nothing. The outside file really exists and is readable, so
// a missing result for it comes from where it lies and not from its absence.
TEST_F(MotionCheckToolTest, SourcesAreReadOnlyInsideTheProject)
{
    const QDir root(workspace.path());
    ASSERT_TRUE(createFolderInside(workspace.path(), u"quorl"_qs).has_value());
    ASSERT_TRUE(
        writeTextFileAtomically(root.filePath(u"quorl/a.quorl"_qs), u"Stage\n"_qs).has_value());
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(u"secret.quorl"_qs);
    ASSERT_TRUE(writeTextFileAtomically(outside, u"Stage\n"_qs).has_value());
    // The link sits inside the project and its target outside, so a test of the path text alone
    // would let it through; the reader has to judge where the link leads.
    ASSERT_TRUE(QFile::link(outside, root.filePath(u"quorl/link.quorl"_qs)));

    const SourceReader read = MotionCheckTool::sourceReader(workspace.path());
    // An absolute path and a path relative to the workspace reach the same file.
    EXPECT_EQ(read(root.filePath(u"quorl/a.quorl"_qs)), u"Stage\n"_qs);
    EXPECT_EQ(read(u"quorl/a.quorl"_qs), u"Stage\n"_qs);
    EXPECT_EQ(read(u"quorl/missing.quorl"_qs), std::nullopt);
    EXPECT_EQ(read(outside), std::nullopt);
    // Both temporary folders are created side by side in the system's temp folder, so climbing one
    // level and entering the other names the real file.
    EXPECT_EQ(read(u"../"_qs + QFileInfo(elsewhere.path()).fileName() + u"/secret.quorl"_qs),
              std::nullopt);
    EXPECT_EQ(read(u"quorl/link.quorl"_qs), std::nullopt);
    // A folder inside the project is no source text and gives nothing.
    EXPECT_EQ(read(u"quorl"_qs), std::nullopt);
    // Without a workspace there is no inside, so even an existing file gives nothing.
    EXPECT_EQ(MotionCheckTool::sourceReader(QString())(outside), std::nullopt);
}

} // namespace
} // namespace quorl
