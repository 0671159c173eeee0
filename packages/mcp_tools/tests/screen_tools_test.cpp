// "quorl_screen" and "quorl_screen_check" through the registry over a stand-in for the preview's
// screen facts: the outline, the saved fixture, the report, and each refusal.

#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "mcp_test_support.h"
#include "mcp_tools/tool_registry.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultIsError;
using testing::resultText;

// Facts that pass the version check and hold two planned problems: a text with contrast 1.9, and a
// tappable icon 30 wide and high on a touch target. answerWith puts the real workspace path in
// place of %ROOT%.
const char* kFacts = R"({"v": 1, "root": [390, 844], "target": "ios", "n": [
    {"i": 0, "n": "Column", "w": 390, "h": 844, "bg": "#FFFFFF", "f": "F"},
    {"i": 1, "n": "Text", "y": 12, "w": 120, "h": 20, "t": "Welcome", "ts": ["#BBBBBB", 14, 400],
     "cr": 1.9, "bg": "#FFFFFF", "s": ["%ROOT%/quorl/home.quorl", 40, 52]},
    {"i": 2, "n": "IconButton", "p": 0, "y": 40, "w": 30, "h": 30, "f": "a", "ic": true,
     "s": ["%ROOT%/quorl/home.quorl", 60, 80]}]})";

class ScreenToolsTest : public ::testing::Test {
protected:
    // The body runs after every member is built, so the temporary folder already exists when its
    // path is handed over.
    ScreenToolsTest() { registry.setWorkspace(workspace.path()); }

    // Runs one tool to its end and returns its result. An empty optional is recorded as a failure
    // and becomes a null Value, so the caller's own checks still run.
    Value call(const QString& tool, const char* args = "{}")
    {
        auto calling = registry.call(tool, json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << "the registry has no " << tool.toStdString();
        return result.value_or(Value());
    }
    // The preview answers `facts` (JSON, %ROOT% standing for the workspace; none for no answer).
    void answerWith(std::optional<QString> facts)
    {
        // Replaced before the capture below, so each later request gets the finished text.
        if (facts)
            facts->replace(u"%ROOT%"_qs, workspace.path());
        // The lambda keeps its own copy of the facts and can answer repeatedly. Holding `this` is
        // sound because the registry is a member and goes away with the fixture.
        registry.handlers().screenFacts = [this, facts] { return answered(this, facts); };
    }
    // A static coroutine instead of a coroutine lambda: parameters are copied into the coroutine's
    // frame, whereas captures stay in the closure and would be lost if the handler were replaced
    // while a task was pending.
    static Task<std::optional<Value>> answered(ScreenToolsTest* test, std::optional<QString> facts)
    {
        // Counted ahead of the early return, so a request that gets no answer is counted as well.
        ++test->asked;
        if (!facts)
            co_return std::nullopt;
        co_return decodeJson(*facts).value_or(Value());
    }

    // Members are built from top to bottom and destroyed in reverse: the engine needs the clock,
    // the scope needs the engine, and the registry is created and destroyed while the scope is in
    // force.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("screen")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir workspace;
    ToolRegistry registry{u"."_qs};
    int asked = 0;
};

TEST_F(ScreenToolsTest, TheScreenIsOutlinedAndCheckedWithPathsInTheWorkspace)
{
    answerWith(QString::fromUtf8(kFacts));
    const Value outline = call(u"quorl_screen"_qs);
    EXPECT_FALSE(resultIsError(outline));
    // The text's white background equals its parent's and is therefore not repeated on its line.
    EXPECT_EQ(resultText(outline), u"## Screen — viewport 390×844\n\n"
                                   u"Column e0 0,0 390×844 bg:#FFFFFF\n"
                                   u"  Text e1 0,12 120×20 \"Welcome\" !contrast 1.9\n"
                                   u"  IconButton e2 0,40 30×30 icon tap");
    const Value report = call(u"quorl_screen_check"_qs);
    EXPECT_FALSE(resultIsError(report));
    // Source paths appear relative to the workspace set in the constructor. The error precedes the
    // info.
    EXPECT_EQ(resultText(report),
              u"## Screen check — 2 findings\n\n"
              u"E contrast e1 · Text \"Welcome\" has contrast 1.9:1 against #FFFFFF — below the "
              u"4.5:1 this text size needs · quorl/home.quorl\n"
              u"I tap_target e2 · IconButton is 30×30 — below the 44px a finger needs · "
              u"quorl/home.quorl");
    // One request per tool: the check asks the preview again and does not reuse the facts fetched
    // for the outline.
    EXPECT_EQ(asked, 2);
}

// These facts carry an error, no version and nodes that are plain numbers, so an outline would be
// refused. Saving must come before those checks, and the node count is simply the length of "n".
TEST_F(ScreenToolsTest, SavedFactsAreTheWireAsItCameUnderTheWorkspace)
{
    answerWith(u"{\"error\": \"preview not rendered yet\", \"n\": [1, 2]}"_qs);
    const Value saved = call(u"quorl_screen"_qs, R"({"save": "fixtures/screens/home.json"})");
    EXPECT_FALSE(resultIsError(saved));
    EXPECT_EQ(resultText(saved),
              u"Screen facts written to `fixtures/screens/home.json` (2 nodes)."_qs);
    // The test never creates fixtures/screens in the fresh workspace, so the tool has to make the
    // missing folders.
    const Result<QString> written =
        readTextFile(QDir(workspace.path()).filePath(u"fixtures/screens/home.json"_qs));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, u"{\n  \"error\": \"preview not rendered yet\",\n  \"n\": [\n    1,\n    "
                        u"2\n  ]\n}"_qs);

    // An agent's path stays inside the project.
    const Value outside = call(u"quorl_screen"_qs, R"({"save": "../outside.json"})");
    EXPECT_TRUE(resultIsError(outside));
    // Only the start is compared, as the reason after the colon is not part of what is fixed here.
    EXPECT_TRUE(resultText(outside).startsWith(
        u"**Error:** Screen facts could not be written to `../outside.json`: "_qs))
        << resultText(outside).toStdString();
    // Checks the place the path would have reached, the parent of the temporary folder, so an
    // error reported after writing would not pass.
    EXPECT_FALSE(QFileInfo::exists(QDir(workspace.path()).filePath(u"../outside.json"_qs)));
}

// The order of the steps matters: the first two calls run before any handler is set, which is a
// different refusal from a handler that answers nothing. For both of these each tool has its own
// wording.
TEST_F(ScreenToolsTest, RefusalsOfBothTools)
{
    EXPECT_EQ(resultText(call(u"quorl_screen"_qs)),
              u"**Error:** No live preview — open a project and start the preview to look at the "
              u"screen.");
    EXPECT_EQ(resultText(call(u"quorl_screen_check"_qs)),
              u"**Error:** No live preview — open a project and start the preview to check the "
              u"screen.");

    answerWith(std::nullopt);
    EXPECT_EQ(resultText(call(u"quorl_screen"_qs)),
              u"**Error:** The preview produced no screen facts — it may not have rendered yet, "
              u"or the page did not answer. Take one more look after the preview settles.");
    EXPECT_EQ(resultText(call(u"quorl_screen_check"_qs)),
              u"**Error:** The preview produced no screen facts. It may not have rendered yet, or "
              u"this preview backend cannot report them (the web backend has no resolved "
              u"colours).");

    // The cases follow the order of the checks. The first has no version and still reports its own
    // error, so the error is looked at before the version. A missing version reads as null, and
    // only version 1 gets as far as the node reader.
    const struct {
        const char* facts;
        const char* error;
    } cases[] = {
        {R"({"error": "preview not rendered yet"})", "**Error:** preview not rendered yet"},
        {R"({"v": 2, "n": []})",
         "**Error:** Screen facts are version 2; this tool reads 1. The editor and its preview "
         "engine are out of step — restart the preview."},
        {R"({"n": []})",
         "**Error:** Screen facts are version null; this tool reads 1. The editor and its "
         "preview engine are out of step — restart the preview."},
        {R"({"v": 1, "n": [{"i": "zero"}]})",
         "**Error:** Screen facts cannot be read: \"i\" of node 0 must be an integer."},
    };
    for (const auto& c : cases) {
        answerWith(QString::fromUtf8(c.facts));
        // From here on both tools must refuse with the same text.
        for (const QString& tool : {u"quorl_screen"_qs, u"quorl_screen_check"_qs}) {
            const Value result = call(tool);
            EXPECT_TRUE(resultIsError(result)) << c.facts;
            EXPECT_EQ(resultText(result), QString::fromUtf8(c.error))
                << tool.toStdString() << " " << c.facts;
        }
    }
}

TEST_F(ScreenToolsTest, AScreenWithoutProblemsSaysSo)
{
    // The column has a size and no text, tap flag or overflow for a check to report. The "v" is
    // needed, since facts without it are refused before any check runs.
    answerWith(
        uR"({"v": 1, "root": [390, 844], "n": [{"i": 0, "n": "Column", "w": 390, "h": 844}]})"_qs);
    EXPECT_EQ(resultText(call(u"quorl_screen_check"_qs)), u"Проблем не найдено.");
}

} // namespace
} // namespace quorl
