// "quorl_knowledge_ask" through the registry, and the schema tool's answers from the same engine.

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/knowledge_ask_tool.h"
#include "mcp_tools/tool_registry.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultText;

// Puts a lambda where the engine would be and sends JSON arguments through a real ToolRegistry, so
// a test can check both the rendered text and what reached the handler. `answerWith` installs the
// canned outcome, `ask` runs one call to its end, and the handler notes question and mode in
// `asked` on the way. A handler has to be installed before `ask`, unless the test wants the reply
// given without an engine. The last test passes the same handler to `documentationQuestionOver`
// instead of going through the registry.
class KnowledgeAskToolTest : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. If the
    // registry does not know the tool, the failure is recorded and an empty Value goes back to the
    // test.
    Value ask(const char* args)
    {
        auto calling = registry.call(u"quorl_knowledge_ask"_qs, json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << "the registry has no quorl_knowledge_ask";
        return result.value_or(Value());
    }
    static bool isError(const Value& result) { return testing::resultIsError(result); }

    // An engine that answers `outcome` and notes what it was asked.
    void answerWith(KnowledgeOutcome outcome)
    {
        // The lambda only forwards to `answered` and is no coroutine itself. A coroutine lambda
        // reads its captures from the closure, which dies as soon as a second `answerWith`
        // replaces the handler.
        registry.handlers().knowledge = [this, outcome](QString question, KnowledgeMode mode)
            -> Task<std::optional<KnowledgeOutcome>> { return answered(this, question, mode, outcome); };
    }
    // Parameters taken by value are copied into the coroutine frame, so they survive a suspension.
    // `test` stays a raw pointer and relies on the fixture outliving the call.
    static Task<std::optional<KnowledgeOutcome>>
    answered(KnowledgeAskToolTest* test, QString question, KnowledgeMode mode,
             KnowledgeOutcome outcome)
    {
        // Noted before the outcome is returned, so an empty `asked` proves that the handler never
        // ran.
        test->asked.append({question, mode});
        co_return outcome;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // Members are built in this order and destroyed in reverse: the clock must exist before the
    // engine takes it, and the scope must end before the engine does.
    EngineContext engine{{clock, QStringLiteral("knowledge")}};
    EngineContext::Scope scope{engine};
    ToolRegistry registry{QString()};
    QList<std::pair<QString, KnowledgeMode>> asked;
};

KnowledgeOutcome answerCitingOneOfThree()
{
    KnowledgeOutcome outcome;
    KnowledgeAnswer answer;
    answer.claims = {Claim{u"Charts read records through `Records`."_qs,
                           Citation{u"docs/charts.md"_qs, u"Data"_qs}, u"a chart reads records"_qs}};
    answer.inference = u"So a new record shows at once."_qs;
    outcome.answer = answer;
    // Two sources share the cited path and differ only in the section, so matching on the path
    // alone would wrongly show Intro too. The third has no section at all.
    outcome.sources = {KnowledgeSource{u"docs/charts.md"_qs, u"Intro"_qs, u"Charts draw."_qs},
                       KnowledgeSource{u"docs/charts.md"_qs, u"Data"_qs, u"A chart reads records."_qs},
                       KnowledgeSource{u"docs/forms.md"_qs, std::nullopt, u"Forms."_qs}};
    return outcome;
}

TEST_F(KnowledgeAskToolTest, AnAnswerQuotesItsClaimsMarksTheInferenceAndShowsTheCitedSections)
{
    answerWith(answerCitingOneOfThree());
    const Value result = ask(R"({"question": "How are charts wired to records?", "mode": "solve"})");
    EXPECT_FALSE(isError(result));
    EXPECT_EQ(resultText(result),
              u"## From the documentation\n"
              u"- Charts read records through `Records`.\n"
              u"  — `docs/charts.md` § Data: \"a chart reads records\"\n\n"
              u"## Inference — not from the documentation\nSo a new record shows at once.\n\n"
              u"## Sections read in full\n### `docs/charts.md` § Data\n\nA chart reads records."_qs);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, u"How are charts wired to records?"_qs);
    EXPECT_EQ(asked[0].second, KnowledgeMode::solve);

    // Only the exact "solve" reasons.
    (void)ask(R"({"question": "How?", "mode": "SOLVE"})");
    (void)ask(R"({"question": "How?"})");
    // One call from above plus the two here; the ASSERT guards the indexing below.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1].second, KnowledgeMode::search);
    EXPECT_EQ(asked[2].second, KnowledgeMode::search);
}

TEST_F(KnowledgeAskToolTest, ANotFoundSaysWhyAndWhatWasSearched)
{
    KnowledgeOutcome unfinished;
    // The empty outline list is what yields "Nothing was searched", while `incomplete` picks the
    // first heading and the advice to treat the result as unknown.
    unfinished.notFound = KnowledgeNotFound{u"The search ran out of steps."_qs, {}};
    unfinished.incomplete = true;
    answerWith(unfinished);
    EXPECT_EQ(resultText(ask(R"({"question": "How?"})")),
              u"## The search did not finish\nThe search ran out of steps.\n\n"
              u"Treat this as unknown rather than as absent: the documentation may well answer "
              u"it.\n\n"
              u"## Nothing was searched\nThe project has no documentation configured. Add "
              u"markdown under `docs/`, or list the paths in `docs` in `project.json`."_qs);

    KnowledgeOutcome absent;
    absent.notFound = KnowledgeNotFound{u"No section covers it."_qs,
                                        {DocumentOutline{u"docs/guide.md"_qs, {}}}};
    // Only path and section of a looked-at source are rendered for a not-found; its text does not
    // appear.
    absent.sources = {KnowledgeSource{u"docs/guide.md"_qs, u"Start"_qs, u"…"_qs}};
    answerWith(absent);
    EXPECT_EQ(resultText(ask(R"({"question": "How?"})")),
              u"## Not in the documentation\nNo section covers it.\n\n"
              u"## Searched\n- `docs/guide.md`\n\n"
              u"## Sections looked at\n- `docs/guide.md` § Start"_qs);
}

TEST_F(KnowledgeAskToolTest, ABlankQuestionOrNoEngineIsAnErrorResult)
{
    // The handler would answer happily, so the errors below must come from the argument check
    // ahead of it.
    answerWith(answerCitingOneOfThree());
    // The question is missing, then only spaces, then a number instead of a string.
    for (const char* args : {R"({})", R"({"question": "   "})", R"({"question": 3})"}) {
        SCOPED_TRACE(args);
        const Value result = ask(args);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(resultText(result), u"Ask a question: `{\"question\": \"how are charts wired to "
                                      u"records?\"}`."_qs);
    }
    EXPECT_TRUE(asked.isEmpty());

    // The question is valid this time, which leaves the missing handler as the only cause of the
    // error.
    registry.handlers().knowledge = nullptr;
    const Value result = ask(R"({"question": "How?"})");
    EXPECT_TRUE(isError(result));
    EXPECT_EQ(resultText(result),
              u"Documentation search is not available here — no project is open."_qs);
}

// The schema tool asks the same engine in search mode and shows its answer rendered alike.
TEST_F(KnowledgeAskToolTest, TheSchemaToolsQuestionIsAskedInSearchModeAndRendered)
{
    answerWith(answerCitingOneOfThree());
    const DocumentationQuestion question = documentationQuestionOver(registry.handlers().knowledge);
    ASSERT_TRUE(question);
    const std::optional<QString> answer = awaitTask(question(u"What is X?"_qs));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->startsWith(u"## From the documentation\n- Charts read records"_qs));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].second, KnowledgeMode::search);
    // An empty handler gives an empty question function, so a caller can test for it before
    // offering documentation answers.
    EXPECT_FALSE(documentationQuestionOver({})) << "no engine, no question";
}

} // namespace
} // namespace quorl
