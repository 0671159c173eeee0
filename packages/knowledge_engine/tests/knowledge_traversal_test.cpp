// The knowledge traversal over a scripted completion function (rounds, the token budget, the
// outcome and its sources, the prompts), and the knowledge service answering through the API
// back-end's driver against a fake chat-completions service.

#include "knowledge_engine/knowledge_toolset.h"
#include "knowledge_engine/knowledge_traversal.h"

#include "agent_api/testing/fake_chat_completions.h"
#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace quorl {
namespace {

// Each fixture test queues rounds of stream events, puts one question through ask(), then checks
// the outcome and the requests the model was sent. The scripted completion function records the
// messages, tools and reasoning flag of a call before it replays a round, so sent.size() is the
// number of rounds the traversal ran. A queued round is used once, and the fallback answers
// whenever the queue is empty. Rounds, fallback and failure have to be set before ask(), which
// runs the whole search. The prompt test needs no fixture and pins the text directly.
QString jsonText(const Value& value)
{
    return encodeJson(value).value_or(QString());
}

// The arguments are encoded a second time, so the delta carries them as a JSON string with its
// inner quotes escaped, not as a nested object. The index also gives the id: index 1 becomes c1,
// which keeps two calls in one round apart.
ApiStreamEvent toolCall(int index, const QString& name, const QString& arguments)
{
    // Name and arguments go in through one two-argument arg(), so a percent marker inside the name
    // cannot be replaced by the arguments.
    const QString fragments =
        QStringLiteral(R"([{"index":%1,"id":"c%1","function":{"name":%2,"arguments":%3}}])")
            .arg(index)
            .arg(jsonText(Value(name)), jsonText(Value(arguments)));
    return ToolCallDelta{*decodeJson(fragments)};
}

ApiStreamEvent usage(std::int64_t prompt, std::int64_t completion)
{
    ApiUsage counted;
    counted.promptTokens = prompt;
    counted.completionTokens = completion;
    return UsageEvent{counted};
}

ApiStreamEvent content(const QString& text)
{
    return ContentDelta{text};
}

const QString kLayoutQuote = u"lays its children out vertically"_qs;

// The quote stands word for word in the guide's Layout section, but the section is spelled
// "layout" here, so accepting this answer also shows that the case of a heading does not matter.
QString goodAnswer()
{
    return uR"({"claims": [{"text": "Column stacks", "document": "guide.md",
                "section": "layout", "quote": "lays its children out vertically"}]})"_qs;
}

// The first claim can be checked against the guide. The second quotes "rows wrap", which occurs
// nowhere in it, so exactly one claim is kept.
QString mixedAnswer()
{
    return uR"({"claims": [{"text": "Column stacks", "document": "guide.md",
                "section": "Layout", "quote": "lays its children out vertically"},
               {"text": "Row", "document": "guide.md", "section": "Layout",
                "quote": "rows wrap"}]})"_qs;
}

// The word "theme" stands only under Styles and the sentence about children only under Layout, so
// a test can tell which tool call served which section.
DocCorpusRef guideCorpus()
{
    QHash<QString, QString> table;
    table.insert(u"guide.md"_qs, u"# Guide\nIntro.\n## Layout\nThe Column element lays its "
                                 u"children out vertically.\n## Styles\nColours come from the "
                                 u"theme.\n"_qs);
    return std::make_shared<InMemoryDocCorpus>(table);
}

class KnowledgeTraversalTest : public ::testing::Test {
protected:
    // The returned function holds a pointer to the fixture and reads its members at each call, so
    // it must not outlive the test.
    ApiCompletion scripted()
    {
        return [this](ValueList messages, ValueList tools, bool reasoning, ApiEventSink sink,
                      CancelToken) -> Task<ApiStreamResult> {
            // Recorded before the failure check, so a call that fails is counted too.
            sent.push_back(messages);
            toolLists.push_back(tools);
            reasoningFlags.push_back(reasoning);
            if (failWith)
                co_return tl::unexpected(*failWith);
            // With an empty queue and no fallback set, the round is a stream without events that
            // still ends successfully.
            std::vector<ApiStreamEvent> round = fallback;
            if (!rounds.empty()) {
                round = rounds.front();
                rounds.pop_front();
            }
            for (const ApiStreamEvent& event : round)
                sink(event);
            co_return ApiStreamResult();
        };
    }

    // Runs one question to its end on the fake clock. A fresh traversal is built each time, so a
    // second call in the same test starts with nothing spent.
    KnowledgeOutcome ask(KnowledgeMode mode = KnowledgeMode::search)
    {
        KnowledgeTraversal traversal(scripted());
        std::optional<KnowledgeOutcome> outcome;
        std::exception_ptr thrown;
        // The closure is a named local because the coroutine reaches its captures through it; a
        // temporary would be gone while the coroutine was still suspended.
        auto runner = [&]() -> Task<> {
            try {
                auto asking = traversal.ask(u"How are children laid out?"_qs, guideCorpus(), mode);
                outcome = co_await std::move(asking);
            } catch (...) {
                // Carried out of the coroutine and thrown again from ask() itself, where
                // EXPECT_THROW can see it.
                thrown = std::current_exception();
            }
        };
        auto running = runner();
        // Moves time on a second at a step so that waits on the clock can finish. The limit of
        // 1000 steps makes a stuck search fail the test instead of hanging it.
        for (int i = 0; i < 1000 && !outcome && !thrown; ++i)
            clock->advanceMillis(1000);
        if (thrown)
            std::rethrow_exception(thrown);
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(KnowledgeOutcome());
    }

    // The text of the tool result the model was sent last, for the call of that id.
    QString lastToolResult() const
    {
        // Needs at least one recorded call. Only requests are recorded, so this shows the result
        // of a tool that ran before the last round, not in it.
        const ValueList& messages = sent.back();
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            const ValueMap& message = *it->toMap();
            if (message.value(Value(u"role"_qs)).toString() == u"tool")
                return message.value(Value(u"content"_qs)).toString();
        }
        return {};
    }

    // The clock comes before the engine that takes it, and the engine before its scope: members
    // are built in this order and destroyed in reverse.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    // Taken from the front. Rounds the search never reached stay queued after ask().
    std::deque<std::vector<ApiStreamEvent>> rounds;
    std::vector<ApiStreamEvent> fallback;
    // While set, each call fails and no queued round is used up.
    std::optional<ApiStreamFailure> failWith;
    std::vector<ValueList> sent;
    std::vector<ValueList> toolLists;
    std::vector<bool> reasoningFlags;
};

TEST_F(KnowledgeTraversalTest, AnAnswerInTheSecondRoundEndsTheSearchAtOnce)
{
    rounds.push_back({usage(100, 10), toolCall(0, u"grep"_qs, uR"({"query": "theme"})"_qs),
                      toolCall(1, u"read"_qs, uR"({"paths": ["guide.md#Layout"]})"_qs)});
    rounds.push_back({usage(100, 10), toolCall(0, u"answer"_qs, goodAnswer())});
    // Never to be requested: a count of two calls below proves that the accepted answer ended the
    // search.
    rounds.push_back({toolCall(0, u"outline"_qs, u"{}"_qs)});
    const KnowledgeOutcome outcome = ask();
    EXPECT_EQ(sent.size(), 2u);
    ASSERT_TRUE(outcome.answer.has_value());
    EXPECT_FALSE(outcome.incomplete);
    EXPECT_FALSE(outcome.answer->partial);
    // The answer said "layout"; the citation carries the heading as the document spells it.
    EXPECT_EQ(outcome.answer->claims.front().citation, (Citation{u"guide.md"_qs, u"Layout"_qs}));
    // The section grep marked and the one read, in the order they were served.
    ASSERT_EQ(outcome.sources.size(), 2u);
    EXPECT_EQ(outcome.sources[0].section, std::optional<QString>(u"Styles"_qs));
    EXPECT_EQ(outcome.sources[1].section, std::optional<QString>(u"Layout"_qs));
    // Styles was served by grep but no claim cites it, so it drops out here.
    const std::vector<KnowledgeSource> cited = outcome.citedSources();
    ASSERT_EQ(cited.size(), 1u);
    EXPECT_EQ(cited[0].section, std::optional<QString>(u"Layout"_qs));
    // No round asks for reasoning; the five tools are offered sorted, in the function form.
    EXPECT_EQ(reasoningFlags, (std::vector<bool>{false, false}));
    QStringList names;
    for (const Value& tool : toolLists.front())
        names.append(apiToolName(tool));
    EXPECT_EQ(names,
              (QStringList{u"answer"_qs, u"grep"_qs, u"not_found"_qs, u"outline"_qs, u"read"_qs}));
    const ValueMap& system = *sent.front().front().toMap();
    EXPECT_EQ(system.value(Value(u"content"_qs)).toString(),
              KnowledgeTraversal::systemPrompt(KnowledgeMode::search));
}

TEST_F(KnowledgeTraversalTest, TwentyRoundsWithoutAnAnswer)
{
    // The model asks for the outline forever, so only the limit on rounds can end the search.
    fallback = {toolCall(0, u"outline"_qs, u"{}"_qs)};
    const KnowledgeOutcome outcome = ask();
    EXPECT_EQ(sent.size(), 20u);
    EXPECT_TRUE(outcome.incomplete);
    EXPECT_FALSE(outcome.answer.has_value());
    ASSERT_TRUE(outcome.notFound.has_value());
    EXPECT_EQ(outcome.notFound->reason,
              u"The search ran out of steps before reaching an answer."_qs);
    EXPECT_EQ(outcome.notFound->outline.size(), 1u);
}

TEST_F(KnowledgeTraversalTest, TwentyRoundsWithKeptClaimsGiveAPartialAnswer)
{
    // The section is read before it is quoted. This call names path and section separately, where
    // the earlier test joins them as "guide.md#Layout".
    rounds.push_back({toolCall(0, u"read"_qs, uR"({"path": "guide.md", "section": "Layout"})"_qs)});
    // The failed second claim keeps the search going while the first is kept: two queued rounds
    // and eighteen fallback rounds make the twenty.
    rounds.push_back({toolCall(0, u"answer"_qs, mixedAnswer())});
    fallback = {toolCall(0, u"outline"_qs, u"{}"_qs)};
    const KnowledgeOutcome outcome = ask();
    EXPECT_EQ(sent.size(), 20u);
    EXPECT_TRUE(outcome.incomplete);
    ASSERT_TRUE(outcome.answer.has_value());
    EXPECT_TRUE(outcome.answer->partial);
    EXPECT_EQ(outcome.answer->stopReason, StopReason::iterationCeiling);
    EXPECT_EQ(outcome.answer->claims.size(), 1u);
}

TEST_F(KnowledgeTraversalTest, TheTokenBudgetStopsAboveTwoHundredThousand)
{
    // Prompt and completion tokens add up to exactly 200,000, which does not stop the search. The
    // single token of the next round makes it 200,001, and the third round is never requested.
    rounds.push_back({usage(150'000, 50'000), toolCall(0, u"outline"_qs, u"{}"_qs)});
    rounds.push_back({usage(0, 1), toolCall(0, u"outline"_qs, u"{}"_qs)});
    rounds.push_back({toolCall(0, u"outline"_qs, u"{}"_qs)});
    const KnowledgeOutcome over = ask();
    EXPECT_EQ(sent.size(), 2u);
    ASSERT_TRUE(over.notFound.has_value());
    EXPECT_EQ(over.notFound->reason,
              u"The search ran out of its token budget before reaching an answer."_qs);
    EXPECT_TRUE(over.incomplete);

    // The third round above is still queued and would be served first, and the old calls would
    // spoil the count.
    sent.clear();
    rounds.clear();
    rounds.push_back({usage(150'000, 50'000), toolCall(0, u"outline"_qs, u"{}"_qs)});
    // No usage is reported here, so the total stays at the limit. The search ends because the
    // round has text but no tool call, which gives a different reason from the budget one.
    rounds.push_back({content(u"Children go down the page."_qs)});
    const KnowledgeOutcome exact = ask();
    EXPECT_EQ(sent.size(), 2u);
    ASSERT_TRUE(exact.notFound.has_value());
    EXPECT_EQ(exact.notFound->reason, u"The search ended without an answer that could be checked "
                                      u"against the documentation."_qs);
}

TEST_F(KnowledgeTraversalTest, ArgumentsThatAreNotJsonAreAnEmptyObject)
{
    rounds.push_back({toolCall(0, u"grep"_qs, u"{not json"_qs)});
    // Valid JSON but not an object, so it also counts as empty and the reason comes out empty.
    rounds.push_back({toolCall(0, u"not_found"_qs, u"[1, 2]"_qs)});
    const KnowledgeOutcome outcome = ask();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(lastToolResult(), u"grep needs a \"query\"."_qs);
    ASSERT_TRUE(outcome.notFound.has_value());
    EXPECT_FALSE(outcome.incomplete);
    EXPECT_EQ(outcome.notFound->reason, QString());
    // Blank text, a bare JSON string and an object cut off midway.
    for (const QString& text : {u"  "_qs, u"\"text\""_qs, u"{\"a\":"_qs}) {
        const Value decoded = KnowledgeTraversal::decodeArguments(text);
        EXPECT_TRUE(decoded.isMap() && decoded.toMap()->empty()) << text.toStdString();
    }
    EXPECT_EQ(KnowledgeTraversal::decodeArguments(u"{\"a\": 1}"_qs).toMap()->size(), 1u);
}

// The completion function returns the failure as a value; the traversal turns it into an
// exception.
TEST_F(KnowledgeTraversalTest, AFailingServiceReachesTheCaller)
{
    ApiStreamFailure failure;
    failure.message = u"connection refused"_qs;
    failWith = failure;
    EXPECT_THROW((void)ask(), std::runtime_error);
}

TEST(KnowledgePromptsTest, TheTwoSystemPrompts)
{
    const QString search = KnowledgeTraversal::systemPrompt(KnowledgeMode::search);
    const QString solve = KnowledgeTraversal::systemPrompt(KnowledgeMode::solve);
    // 27 line breaks and none at the end make 28 lines.
    EXPECT_EQ(search.count(u'\n'), 27);
    EXPECT_FALSE(search.endsWith(u'\n'));
    EXPECT_TRUE(search.startsWith(
        u"Answer only from the documentation you are given, and only through the tools.\n\n"));
    EXPECT_TRUE(search.endsWith(u"Do not answer from memory. Something you know that the "
                                u"documentation does not\nsay does not belong in the answer, "
                                u"however true it is."));
    // Indexes count from zero and blank lines count too, so adding or rewrapping a line shifts the
    // checks after it.
    const QStringList lines = solve.split(u'\n');
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines[0],
              u"Answer from the documentation you are given, and only through the tools. You"_qs);
    EXPECT_EQ(lines[1],
              u"may reason past it, but the reasoning is kept apart from what it rests on."_qs);
    EXPECT_EQ(lines[9], u"  a fragment copied out of that section word for word, plus — in its "
                        u"own field —"_qs);
    EXPECT_EQ(lines[10], u"  what you conclude on top of them;"_qs);
    EXPECT_EQ(lines[11], u"- not_found: the documentation gives you nothing to reason from."_qs);
    EXPECT_EQ(lines[18], u"- conclusions never go among the cited statements. They are shown to "
                         u"the reader"_qs);
    EXPECT_EQ(lines[21], u"  instead."_qs);
    EXPECT_EQ(lines.back(),
              u"Do not present something you know as something the documentation says."_qs);
}

} // namespace
} // namespace quorl
