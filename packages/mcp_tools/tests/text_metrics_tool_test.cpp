// "quorl_text_metrics" through the registry over a stand-in for the preview's measuring probe.

#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/tool_registry.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultIsError;
using testing::resultText;

// Each test calls the tool through a real ToolRegistry whose textMetrics slot is filled by
// answerWith. The members are built in the order they stand in: the clock goes into the engine,
// the scope takes the engine, and the registry comes up with that scope already open.
class TextMetricsToolTest : public ::testing::Test {
protected:
    Value measure(const char* args)
    {
        auto calling = registry.call(u"quorl_text_metrics"_qs, json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << "the registry has no quorl_text_metrics";
        return result.value_or(Value());
    }
    // A probe that answers `answer` (JSON; none for no answer) and keeps what it was asked.
    void answerWith(std::optional<QString> answer)
    {
        // The lambda is no coroutine itself: it hands its captures to answered as arguments, and a
        // coroutine keeps its by-value parameters in its own frame. The task therefore does not
        // depend on this lambda staying alive, so a later answerWith may replace the slot.
        registry.handlers().textMetrics = [this, answer](Value request) {
            return answered(this, std::move(request), answer);
        };
    }
    static Task<std::optional<Value>> answered(TextMetricsToolTest* test, Value request,
                                               std::optional<QString> answer)
    {
        test->requests.push_back(request);
        if (!answer)
            co_return std::nullopt;
        // Text that does not decode still counts as an answer, a default Value; only nullopt
        // stands for a preview that stayed silent.
        co_return decodeJson(*answer).value_or(Value());
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("metrics")}};
    EngineContext::Scope scope{engine};
    ToolRegistry registry{QString()};
    std::vector<Value> requests;
};

TEST_F(TextMetricsToolTest, TheAnswerIsATableWithItsNotes)
{
    // The first row escapes its "|" and turns the line break into a space, so that the text cannot
    // break the table. Numbers keep at most one decimal: 36.37 becomes 36.4 and 18.0 becomes 18.
    // "Short" has no height and gets a dash, and the entry that is not a map gets no row.
    answerWith(uR"({"units": "scene", "fontFamily": "Inter", "fontLoaded": false, "results": [
        {"text": "Your | title\nhere", "lines": 2, "lineHeight": 18.0, "height": 36.37,
         "width": 200.5, "nearEdge": true},
        {"text": "Short", "lines": 1, "lineHeight": 18.37, "width": 40},
        "not a result"]})"_qs);
    const Value result = measure(
        R"({"texts": ["Your | title\nhere", "Short"], "style": {"fontSize": 14}, "maxWidth": 300})");
    EXPECT_FALSE(resultIsError(result));
    EXPECT_EQ(resultText(result),
              u"Measured in scene units.\n\n"
              u"| text | lines | line height | height | width |\n"
              u"|---|---|---|---|---|\n"
              u"| Your \\| title here | 2 | 18 | 36.4 | 200.5 |\n"
              u"| Short | 1 | 18.4 | — | 40 |\n\n"
              u"A line of “Your \\| title here” is near the edge of `maxWidth`: a preview of "
              u"another size may wrap it differently.\n\n"
              u"The family `Inter` is not loaded in the preview: these numbers are for the "
              u"fallback font."_qs);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(encodeJson(requests[0]).value_or(QString()),
              uR"({"texts":["Your | title\nhere","Short"],"style":{"fontSize":14},"maxWidth":300})"_qs);

    // A width that is no number is not passed on; without a scene the units are pixels.
    answerWith(uR"({"units": "logical", "results": []})"_qs);
    // No results still leave the two header lines, and with no fontLoaded in the answer there is
    // no note on a fallback font.
    EXPECT_EQ(resultText(measure(R"({"texts": ["a"], "style": {}, "maxWidth": "300"})")),
              u"Measured in logical pixels (no scene in the preview).\n\n"
              u"| text | lines | line height | height | width |\n|---|---|---|---|---|"_qs);
    EXPECT_EQ(encodeJson(requests.back()).value_or(QString()), uR"({"texts":["a"],"style":{}})"_qs);
}

TEST_F(TextMetricsToolTest, BadArgumentsAndAMissingPreviewAreErrors)
{
    struct Case {
        const char* args;
        const char16_t* error;
    };
    // A working probe is bound for these rows, so the errors come from the arguments; the empty
    // requests below shows that the probe was never asked.
    answerWith(uR"({"units": "scene", "results": []})"_qs);
    const char16_t* texts = u"**Error:** quorl_text_metrics: `texts` must be a non-empty list of "
                            u"strings.";
    // One entry that is no string spoils the whole list: ["a", 3] is refused rather than measured
    // for "a" alone.
    for (const Case& row :
         {Case{R"({"texts": [], "style": {}})", texts},
          Case{R"({"texts": ["a", 3], "style": {}})", texts},
          Case{R"({"style": {}})", texts},
          Case{R"({"texts": ["a"], "style": "bold"})",
               u"**Error:** quorl_text_metrics: `style` must be a TextStyle object, e.g. "
               u"`{\"fontSize\": 62, \"fontWeight\": \"w800\"}`."}}) {
        SCOPED_TRACE(row.args);
        const Value result = measure(row.args);
        EXPECT_TRUE(resultIsError(result));
        EXPECT_EQ(resultText(result), QString::fromUtf16(row.error));
    }
    EXPECT_TRUE(requests.empty());

    answerWith(uR"({"error": "the scene is not ready"})"_qs);
    EXPECT_EQ(resultText(measure(R"({"texts": ["a"], "style": {}})")),
              u"**Error:** quorl_text_metrics: the scene is not ready"_qs);
    answerWith(std::nullopt);
    EXPECT_EQ(resultText(measure(R"({"texts": ["a"], "style": {}})")),
              u"**Error:** quorl_text_metrics: the preview did not answer."_qs);
    // An empty slot is told apart from a bound probe that gives nullopt: the first asks for the
    // project to be opened, the second says the preview did not answer.
    registry.handlers().textMetrics = nullptr;
    EXPECT_EQ(resultText(measure(R"({"texts": ["a"], "style": {}})")),
              u"**Error:** quorl_text_metrics: no preview to measure in — open the project in the "
              u"editor."_qs);
}

} // namespace
} // namespace quorl
