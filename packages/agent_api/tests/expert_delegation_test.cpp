/*
 * Drives expert delegation without a network or real tools: a scripted completion function stands
 * in for the model, a recording hook for the tool runner and a fake clock for time. Tests queue
 * rounds, then call the gate directly or through a parent loop, and afterwards read the recorded
 * requests, roles, tool runs and log lines. Rounds have to be queued before the call that uses
 * them, because parent and experts draw from one queue in the order of their requests. The last
 * test needs none of this and checks the rendered brief as plain text.
 */
#include "agent_api/expert_delegation.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <deque>

namespace quorl {
namespace {

ApiStreamEvent say(const QString& text)
{
    return ContentDelta{text};
}
// `args` is JSON text that gets encoded once more as a JSON string, since the delta carries
// arguments as a string: `{}` arrives as `"{}"`, with inner quotes escaped. `id` and `name` are
// pasted in as they are, so they must not contain characters that JSON would need escaped.
ApiStreamEvent callTool(const QString& id, const QString& name, const QString& args)
{
    return ToolCallDelta{
        *decodeJson(QStringLiteral(R"([{"index":0,"id":"%1","function":{"name":"%2","arguments":%3}}])")
                        .arg(id, name, encodeJson(Value(args)).value()))};
}

// The parent's turn as a loop given the gate, and the experts it reaches, over one scripted
// completion function: every request takes the next scripted round.
class ExpertDelegationTest : public ::testing::Test {
protected:
    // Each call builds a fresh set of hooks, but they all capture the fixture and write to the
    // same members. Whatever holds them must therefore not outlive the test. The config and skills
    // hooks read the members when called, so a test can change those between two delegations.
    ExpertDelegation::Hooks hooks()
    {
        ExpertDelegation::Hooks h;
        h.config = [this] { return m_config; };
        h.completion = [this](const ApiConfig& config, const QString& role) -> ApiCompletion {
            // Recorded when a completion is asked for, not when a request is sent. The entry shows
            // both the role and the model that was put into `chatModel` for it.
            m_roles << role + u':' + config.chatModel;
            return [this](ValueList messages, ValueList, bool, ApiEventSink sink,
                          CancelToken) -> Task<ApiStreamResult> {
                // Stored before the round is played, so index n in `m_sent` is the nth request
                // counted from 0, whoever sent it.
                m_sent.push_back(messages);
                std::vector<ApiStreamEvent> round;
                // With the script used up, the request still succeeds but sends no events. That is
                // how a test gets an expert that says nothing.
                if (!m_rounds.empty()) {
                    round = m_rounds.front();
                    m_rounds.pop_front();
                }
                for (const ApiStreamEvent& event : round)
                    sink(event);
                co_return ApiStreamResult();
            };
        };
        h.runTool = [this](QString name, QString args, ToolCallControl) -> Task<ToolOutcome> {
            m_ran << name + u' ' + args;
            co_return ToolOutcome{u"ok"_qs, false};
        };
        h.skills = [this] { return m_skills; };
        h.turnCancelled = [] { return false; };
        h.log = [this](const QString& kind, const QString& text, const Value&) {
            m_log << kind + u": "_qs + text;
        };
        return h;
    }

    // Runs one delegation to its end by moving the fake clock in steps of one second, at most 1000
    // of them, and stops as soon as the outcome is there. A delegation that never finishes fails
    // the expectation instead of hanging, and the caller goes on with a default outcome.
    ToolOutcome delegate(ExpertDelegation& delegation, const QString& expert, const QString& brief,
                         QStringList items = {}, ApiHistory parent = {})
    {
        std::optional<ToolOutcome> outcome;
        auto running = delegation.gate()(expert, brief, items, std::move(parent));
        auto done = std::move(running).then([&](ToolOutcome o) { outcome = o; });
        for (int i = 0; i < 1000 && !outcome; ++i)
            m_clock->advanceMillis(1000);
        EXPECT_TRUE(outcome);
        return outcome.value_or(ToolOutcome{});
    }

    // The order of these three members matters: the engine is built from the clock and the scope
    // from the engine, and they are torn down in reverse.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    // The two model names differ so that a recorded role tells which of them was used.
    std::optional<ApiConfig> m_config = [] {
        ApiConfig config;
        config.chatModel = u"chat"_qs;
        config.expertModel = u"expert"_qs;
        return config;
    }();
    std::vector<SkillDoc> m_skills;
    // One inner vector holds the events of one whole reply; the front one is used first.
    std::deque<std::vector<ApiStreamEvent>> m_rounds;
    std::vector<ValueList> m_sent;
    QStringList m_roles, m_ran, m_log;
};

// The limit is four delegations per turn. The two refused calls come first on purpose: four more
// still succeed after them, which shows that a refusal does not use up the budget.
TEST_F(ExpertDelegationTest, RefusesUnknownExpertsEmptyBriefsAndAFifthDelegation)
{
    ExpertDelegation delegation(hooks());
    const ToolOutcome unknown = delegate(delegation, u"wizard"_qs, u"do it"_qs);
    EXPECT_TRUE(unknown.isError);
    EXPECT_EQ(unknown.text, u"Unknown expert \"wizard\". Available: data, strings, navigation, "
                            u"inspect, charts, design, motion, brandkit."_qs);
    const ToolOutcome empty = delegate(delegation, u"data"_qs, QString());
    EXPECT_TRUE(empty.isError);
    EXPECT_TRUE(empty.text.startsWith(u"The data expert starts with no memory"_qs));

    for (int i = 0; i < 4; ++i) {
        m_rounds.push_back({say(u"report %1"_qs.arg(i))});
        const ToolOutcome done = delegate(delegation, u"design"_qs, u"brief"_qs);
        EXPECT_FALSE(done.isError) << done.text.toStdString();
        EXPECT_EQ(done.text, u"report %1"_qs.arg(i));
    }
    const ToolOutcome fifth = delegate(delegation, u"design"_qs, u"brief"_qs);
    EXPECT_TRUE(fifth.isError);
    EXPECT_EQ(fifth.text, u"Delegation budget for this turn is spent (4). Batch the remaining "
                          u"work into one call next turn, or finish it yourself."_qs);
    // Starting a turn restores the budget on the same object, so the next call to the same expert
    // goes through.
    delegation.startTurn();
    m_rounds.push_back({say(u"again"_qs)});
    EXPECT_FALSE(delegate(delegation, u"design"_qs, u"brief"_qs).isError);
    // The front entry belongs to the first design call, so the refused calls before it never asked
    // for a completion. It also shows that the expert gets `expertModel` in place of the chat
    // model.
    EXPECT_EQ(m_roles.front(), u"deepseek:design:expert");
}

TEST_F(ExpertDelegationTest, ASecondDelegationContinuesThatExpertsConversation)
{
    ExpertDelegation delegation(hooks());
    const ApiHistory parent = {SystemMessage{u"parent prompt"_qs}, UserMessage{u"parent ask"_qs}};
    m_rounds.push_back({say(u"first"_qs)});
    delegate(delegation, u"data"_qs, u"one"_qs, {}, parent);
    m_rounds.push_back({say(u"second"_qs)});
    // A different parent history is passed here to show that it is ignored once the expert has a
    // conversation of its own. Forking again would send two messages, "other" and the new brief,
    // instead of five.
    delegate(delegation, u"data"_qs, u"two"_qs, {}, {SystemMessage{u"other"_qs}});
    ASSERT_EQ(m_sent.size(), 2u);
    // system, parent ask, brief one, reply, brief two
    const ValueList& second = m_sent[1];
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second[0].toMap()->value(Value(u"content"_qs)).toString(), u"parent prompt");
    EXPECT_TRUE(second[4].toMap()->value(Value(u"content"_qs)).toString().contains(u"two"_qs));
}

// Calls the expert's executor directly, with no loop and no clock. A read-only expert is held to
// its tool list by name, and for `quorl_diagnostics` by its arguments as well.
TEST_F(ExpertDelegationTest, TheInspectExpertMayOnlyRead)
{
    const ExpertSpec* inspect = expertById(u"inspect"_qs);
    ASSERT_TRUE(inspect);
    ApiToolExecutor executor = expertExecutor(*inspect, hooks().runTool);
    auto run = [&](const QString& name, const QString& args) {
        std::optional<ToolOutcome> outcome;
        auto running = executor(name, args, ToolCallControl{});
        auto done = std::move(running).then([&](ToolOutcome o) { outcome = o; });
        // A call that has not completed at once comes back as the error "pending", so it can pass
        // neither as an accepted call nor as the expected refusal text.
        return outcome.value_or(ToolOutcome{u"pending"_qs, true});
    };
    // A `fix` that is present is refused unless it is the boolean false: true, a string and null
    // are all turned down.
    for (const QString& args : {uR"({"fix":true})"_qs, uR"({"fix":"yes"})"_qs, uR"({"fix":null})"_qs}) {
        const ToolOutcome refused = run(u"quorl_diagnostics"_qs, args);
        EXPECT_TRUE(refused.isError) << args.toStdString();
        EXPECT_EQ(refused.text, u"`quorl_diagnostics` is available to the inspect expert for "
                                u"READING only — `fix` is not. Report what you found; the parent "
                                u"decides what to change."_qs);
    }
    // False, a missing key and arguments that do not parse are let through to the tool runner.
    for (const QString& args : {uR"({"fix":false})"_qs, uR"({})"_qs, u"not json"_qs})
        EXPECT_FALSE(run(u"quorl_diagnostics"_qs, args).isError) << args.toStdString();
    const ToolOutcome writing = run(u"write_file"_qs, u"{}"_qs);
    EXPECT_TRUE(writing.isError);
    EXPECT_TRUE(writing.text.startsWith(u"`write_file` is not available to the inspect expert. "
                                        u"You may use: list_directory, load_skill, "_qs));
    // Three runs match the three accepted calls, so none of the four refused ones reached the tool
    // runner.
    EXPECT_EQ(m_ran.size(), 3);
}

TEST_F(ExpertDelegationTest, LongReportsAreCutAndMissedItemsNamed)
{
    ExpertDelegation delegation(hooks());
    // "header done " has 12 characters, so the report is 12 + 3989 = 4001 long, one more than is
    // kept.
    m_rounds.push_back({say(u"header done "_qs + QString(3989, u'x'))});
    const ToolOutcome outcome =
        delegate(delegation, u"design"_qs, u"brief"_qs, {u"Header"_qs, u"footer"_qs});
    EXPECT_FALSE(outcome.isError);
    // The 4000 limit applies to the report alone. Both notes are added on top of it, first the one
    // about the cut and then the one about coverage, and the outcome still counts as a success.
    EXPECT_EQ(outcome.text.size(), 4000 + QString(u"\n\n[…report truncated]"_qs).size() +
                                       QString(u"\n\n[not covered by the report: footer]"_qs).size());
    EXPECT_TRUE(outcome.text.endsWith(u"\n\n[…report truncated]\n\n[not covered by the report: footer]"_qs));
    // Items are looked for without regard to case, and missed ones are returned in the spelling
    // they were given.
    EXPECT_EQ(checkBatchCoverage({u"Header"_qs, u"footer"_qs}, u"HEADER fixed"_qs),
              QStringList{u"footer"_qs});
    EXPECT_TRUE(checkBatchCoverage({}, QString()).isEmpty());
}

TEST_F(ExpertDelegationTest, AnExpertOutOfRoundsIsAskedForItsReport)
{
    ExpertDelegation delegation(hooks());
    // Thirty rounds of tool calls exhaust the budget; the report round follows.
    for (int i = 0; i < 30; ++i)
        m_rounds.push_back({callTool(u"c%1"_qs.arg(i), u"read_file"_qs, u"{}"_qs)});
    // Taken by request 31. The text it brings is handed on behind a notice and is not an error, so
    // work done before the budget ran out still reaches the parent.
    m_rounds.push_back({say(u"partial work"_qs)});
    const ToolOutcome outcome = delegate(delegation, u"data"_qs, u"brief"_qs);
    EXPECT_FALSE(outcome.isError);
    EXPECT_TRUE(outcome.text.startsWith(u"[the data expert ran out of its whole 30-round budget"_qs))
        << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.endsWith(u"partial work"_qs));
    EXPECT_EQ(m_log, QStringList{u"round: delegate data: out of rounds, continuing (0 left)"_qs});
    // The demand for a report is the last message of the last request, after the results of the
    // tool rounds.
    const ValueList& last = m_sent.back();
    EXPECT_TRUE(last.back().toMap()->value(Value(u"content"_qs)).toString().startsWith(
        u"You are out of tool rounds. Reply NOW"_qs));
}

TEST_F(ExpertDelegationTest, NothingReportedIsAnError)
{
    ExpertDelegation delegation(hooks());
    // No round is queued, so the reply is empty, and an empty report is turned into an error the
    // parent can act on.
    const ToolOutcome outcome = delegate(delegation, u"charts"_qs, u"brief"_qs);
    EXPECT_TRUE(outcome.isError);
    EXPECT_EQ(outcome.text,
              u"The charts expert returned nothing. Do the work yourself or re-brief it."_qs);
    // The same delegation object is used again: its config hook now yields nothing, and the gate
    // answers with a message instead of sending a request.
    m_config.reset();
    EXPECT_EQ(delegate(delegation, u"charts"_qs, u"brief"_qs).text, u"DeepSeek is not configured."_qs);
}

TEST_F(ExpertDelegationTest, ALoopGivenTheGateSendsDelegateCallsToTheExpert)
{
    ExpertDelegation delegation(hooks());
    // The history is shared with the loop, which lets the test look at the messages the loop has
    // added.
    auto history = std::make_shared<ApiHistory>(ApiHistory{SystemMessage{u"parent"_qs}});
    ApiAgentLoop::Options options;
    options.delegateGate = delegation.gate();
    ApiAgentLoop loop(hooks().completion(*m_config, u"deepseek"_qs), hooks().runTool, {}, history,
                      10, false, options);
    // Parent asks; the expert answers; the parent finishes.
    m_rounds.push_back({callTool(u"d1"_qs, u"delegate"_qs,
                                 uR"({"expert":" design ","task":"Make the header","items":[" Header ",3,""]})"_qs)});
    m_rounds.push_back({say(u"Header done, 3 as well"_qs)});
    m_rounds.push_back({say(u"All finished"_qs)});
    std::optional<ApiStreamResult> result;
    auto turn = loop.runTurn(u"go"_qs, [](const LoopEvent&) {}, CancelToken());
    auto done = std::move(turn).then([&](ApiStreamResult r) { result = r; });
    for (int i = 0; i < 1000 && !result; ++i)
        m_clock->advanceMillis(1000);
    ASSERT_TRUE(result);
    ASSERT_EQ(m_sent.size(), 3u);
    // The expert forked the conversation as it stood before the delegating reply.
    const ValueList& expert = m_sent[1];
    // The three are the system prompt, the user's "go" and the brief.
    ASSERT_EQ(expert.size(), 3u);
    const QString brief = expert[2].toMap()->value(Value(u"content"_qs)).toString();
    EXPECT_TRUE(brief.startsWith(u"You are the design expert"_qs));
    EXPECT_TRUE(brief.contains(u"## Task\n\nMake the header\n"_qs));
    EXPECT_TRUE(brief.contains(u"1. Header\n2. 3\n\n"_qs));
    // Index 3 follows the system prompt, "go" and the reply that holds the delegate call.
    const ApiChatMessage& answered = (*history)[3];
    ASSERT_TRUE(std::holds_alternative<ToolMessage>(answered));
    EXPECT_EQ(std::get<ToolMessage>(answered).content, u"Header done, 3 as well");
    // The gate answered the delegate call, so it never reached the ordinary tool runner.
    EXPECT_TRUE(m_ran.isEmpty());
}

TEST(ExpertBriefTest, BriefCarriesSkillsItemsToolsAndDone)
{
    const ExpertSpec* strings = expertById(u"strings"_qs);
    ASSERT_TRUE(strings);
    SkillDoc skill;
    skill.name = u"quorl-strings"_qs;
    skill.body = u"  Keys live in arb files.  "_qs;
    // Skill body and task are padded with spaces to show that both are trimmed before they go into
    // the brief.
    const QString brief =
        renderExpertBrief(*strings, {u"Add ru"_qs, u"Check keys"_qs}, {skill}, u"  Translate  "_qs);
    EXPECT_TRUE(brief.startsWith(u"You are the strings expert working inside an open QUORL "
                                 u"project.\nUser-visible text:"_qs));
    EXPECT_TRUE(brief.contains(u"## What you know about quorl-strings\n\nKeys live in arb files.\n\n"
                               u"## Task\n\nTranslate\n\n"
                               u"## Work items — all of them, in this one run\n\n1. Add ru\n"
                               u"2. Check keys\n\n"_qs));
    // The tool names come from the expert's own entry, so a changed tool list needs no change
    // here.
    EXPECT_TRUE(brief.contains(u"## Tools you may use\n\n"_qs + strings->tools.join(u", "_qs) +
                               u"\n\nAnything else is refused.\nSTART with `quorl_lens`"_qs));
    EXPECT_TRUE(brief.contains(u"You have 50 tool rounds."_qs));
    EXPECT_TRUE(brief.endsWith(u"- if another expert is needed, one final line: `нужен: <expert> — "
                               u"items: [...]`\n"_qs));
    // The line naming a first tool depends on the expert: strings has one, motion does not.
    EXPECT_FALSE(renderExpertBrief(*expertById(u"motion"_qs), {}, {}, u"b"_qs)
                     .contains(u"START with"_qs));
    // Eight matches the number of names listed in the error for an unknown expert. Ids are
    // compared with case, so "Data" finds nothing.
    EXPECT_EQ(expertCatalogue().size(), 8u);
    EXPECT_FALSE(expertById(u"Data"_qs));
}

} // namespace
} // namespace quorl
