// The ticketed documentation tools over a fake toolset: tickets, closing, reading without a
// question, and the answer of a build without a knowledge engine.

#include "engine/engine_context.h"
#include "mcp_test_support.h"
#include "mcp_tools/knowledge_tools.h"
#include "mcp_tools/tool_args.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::resultIsError;
using testing::resultText;

// Runs the ticketed tools through a KnowledgeToolRegistry whose corpus and toolset are fakes,
// which leaves the registry's own work to be tested: numbering tickets, finding the toolset of a
// ticket, and closing a question. A call's name and ticket select the toolset, the toolset echoes
// what it got, and its verdict decides whether the ticket stays open. `begin` therefore has to
// come before the tools that need a ticket. The last test leaves out the toolset factory and gets
// one fixed reply from each tool.
class FakeCorpus : public DocCorpus {
public:
    QStringList documents() const override { return {u"guide.md"_qs}; }
    std::optional<QString> read(const QString&) const override { return u"# Guide"_qs; }
};

// Answers every tool with its name, the mode and the arguments it got; an answer whose first
// claim quotes "wrong" is refused, any other answer and a not-found are verdicts.
class FakeToolset : public QuestionToolset {
public:
    explicit FakeToolset(KnowledgeMode mode)
        : m_mode(mode)
    {}

    KnowledgeToolReply run(const QString& tool, const Value& args) override
    {
        const QString mode = m_mode == KnowledgeMode::solve ? u"solve"_qs : u"search"_qs;
        if (tool == u"answer") {
            const ValueList claims = tool_args::fieldList(args, u"claims");
            // The check for an empty list has to come first, since `front()` needs an element. An
            // answer without claims is accepted by this fake.
            const bool refused =
                !claims.empty() && tool_args::fieldText(claims.front(), u"quote") == u"wrong";
            // Leaves before the verdict is set, which is what keeps the question open for another
            // attempt.
            if (refused)
                return {u"The quote is not in its section."_qs, true};
            m_verdict = true;
        }
        if (tool == u"not_found")
            m_verdict = true;
        // The echo shows the arguments as the toolset received them. The expected texts contain no
        // ticket, so the registry removes it before passing them on.
        return {tool + u" " + mode + u" " + testing::jsonText(args), false};
    }
    bool hasVerdict() const override { return m_verdict; }

private:
    KnowledgeMode m_mode;
    // Never cleared once set: a question that has its verdict cannot open again.
    bool m_verdict = false;
};

class KnowledgeToolsTest : public ::testing::Test {
protected:
    Value call(const char* tool, const char* args)
    {
        auto calling = registry.call(u"quorl_knowledge_"_qs + QString::fromUtf8(tool), json(args));
        const std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << tool;
        return result.value_or(Value());
    }
    QString text(const char* tool, const char* args) { return resultText(call(tool, args)); }

    EngineContext engine;
    EngineContext::Scope scope{engine};
    // The registry's callback reads this member at each call, so a test can take the corpus away
    // and bring it back without a new registry.
    std::shared_ptr<const DocCorpus> corpus = std::make_shared<FakeCorpus>();
    KnowledgeToolRegistry registry{[this] { return corpus; },
                                   [](std::shared_ptr<const DocCorpus>, KnowledgeMode mode) {
                                       // Each toolset holds the verdict of a single question;
                                       // sharing one would let the end of one question close the
                                       // others.
                                       return std::make_unique<FakeToolset>(mode);
                                   }};
};

TEST_F(KnowledgeToolsTest, DefinitionsInTheirOrderWithTheTicketFirst)
{
    QStringList names;
    for (const Value& definition : registry.definitions())
        names.append(tool_args::fieldText(definition, u"name"));
    // `begin` leads and the rest follow alphabetically. The indexes 2 and 5 used below depend on
    // this order.
    EXPECT_EQ(names, (QStringList{u"quorl_knowledge_begin"_qs, u"quorl_knowledge_answer"_qs,
                                  u"quorl_knowledge_grep"_qs, u"quorl_knowledge_not_found"_qs,
                                  u"quorl_knowledge_outline"_qs, u"quorl_knowledge_read"_qs}));
    const Value grep = tool_args::field(registry.definitions()[2], u"inputSchema");
    EXPECT_EQ(testing::jsonText(tool_args::field(grep, u"required")), u"[\"ticket\",\"query\"]");
    EXPECT_EQ(testing::jsonText(registry.definitions()[5]).count(u"Omit it to simply read"), 1);
    const Value read = tool_args::field(registry.definitions()[5], u"inputSchema");
    // Nothing is required for reading, not even the ticket, whereas grep above needs both of its
    // fields.
    EXPECT_EQ(testing::jsonText(tool_args::field(read, u"required")), u"[]");
    // Compares the start of the JSON text, so the order of the fields matters and the ticket must
    // be the first property.
    EXPECT_TRUE(testing::jsonText(read).startsWith(
        u"{\"type\":\"object\",\"properties\":{\"ticket\":{\"type\":\"string\""));
    ASSERT_EQ(registry.readsWithoutQuestion().size(), 2u);
    EXPECT_EQ(tool_args::fieldText(registry.readsWithoutQuestion()[0], u"name"),
              u"quorl_knowledge_outline"_qs);
}

TEST_F(KnowledgeToolsTest, TicketsOpenAndCloseInOrder)
{
    EXPECT_EQ(text("begin", R"({"question":"How?"})"), u"q1"_qs);
    // "Solve" with a capital is not the exact word, so q2 searches, as the next line shows.
    EXPECT_EQ(text("begin", R"({"question":"Why?","mode":"Solve"})"), u"q2"_qs);
    EXPECT_EQ(text("grep", R"({"ticket":"q2","query":"x"})"), u"grep search {\"query\":\"x\"}"_qs);
    EXPECT_EQ(text("begin", R"({"question":"Which?","mode":"solve"})"), u"q3"_qs);
    // Three questions are open at once and each keeps the mode it began with.
    EXPECT_EQ(text("grep", R"({"ticket":"q3","query":"x"})"), u"grep solve {\"query\":\"x\"}"_qs);

    // A refused answer keeps the question open; an accepted one closes it.
    const Value refused = call("answer", R"({"ticket":"q1","claims":[{"quote":"wrong"}]})");
    EXPECT_TRUE(resultIsError(refused));
    EXPECT_FALSE(resultIsError(call("answer", R"({"ticket":"q1","claims":[{"quote":"ok"}]})")));
    const Value closed = call("grep", R"({"ticket":"q1","query":"x"})");
    EXPECT_TRUE(resultIsError(closed));
    // A question closed recently is still remembered and gets its own message, unlike a ticket
    // that is unknown.
    EXPECT_EQ(resultText(closed), u"Question q1 is no longer open — its search has finished."_qs);

    // Eight more closed questions push q1 out of memory.
    for (int i = 0; i < 8; ++i) {
        // These are q4 to q11. With q1 that makes nine closed questions, and the oldest is
        // dropped; q2 and q3 are still open and do not count.
        const QString ticket = text("begin", R"({"question":"Again?"})");
        const QByteArray args = "{\"ticket\":\"" + ticket.toUtf8() + "\",\"reason\":\"none\"}";
        (void)call("not_found", args.constData());
    }
    // Once forgotten, q1 gets the same reply as q99, which was never given out.
    EXPECT_EQ(text("grep", R"({"ticket":"q1","query":"x"})"), u"There is no open question q1."_qs);
    EXPECT_EQ(text("grep", R"({"ticket":"q99","query":"x"})"), u"There is no open question q99."_qs);
}

TEST_F(KnowledgeToolsTest, ReadingWithoutATicket)
{
    // Without a ticket the read runs in search mode, and a note is added so that the reader does
    // not take it as part of an answer.
    EXPECT_EQ(text("read", R"({"path":"guide.md"})"),
              u"read search {\"path\":\"guide.md\"}\n\n_(Read outside any question: it does not "
              u"count toward an answer. If you are answering one, pass its `ticket`.)_"_qs);
    EXPECT_TRUE(text("outline", R"({"ticket":""})").startsWith(u"outline search "));
    // Unlike reading, a search is refused outright when no ticket is given.
    const Value grep = call("grep", R"({"query":"x"})");
    EXPECT_TRUE(resultIsError(grep));
    EXPECT_EQ(resultText(grep), u"This call needs the `ticket` of the question you are answering. "
                                u"It was given to you with the question."_qs);
    // Another tool's name is left to the other tool sets.
    auto other = registry.call(u"quorl_knowledge_ask"_qs, json("{}"));
    // No value means that the name is not handled here, which differs from an error result: the
    // caller can go on to the next set of tools.
    EXPECT_FALSE(awaitTask(std::move(other)).has_value());
}

TEST_F(KnowledgeToolsTest, NoCorpusUsesNoTicket)
{
    corpus.reset();
    // Refused before a number is taken, so the first question after the corpus returns is still
    // q1.
    EXPECT_EQ(text("begin", R"({"question":"How?"})"),
              u"No project documentation is available to search right now."_qs);
    // Reading has its own wording for the missing corpus, without "to search".
    EXPECT_EQ(text("read", "{}"), u"No project documentation is available right now."_qs);
    corpus = std::make_shared<FakeCorpus>();
    EXPECT_EQ(text("begin", R"({"question":"How?"})"), u"q1"_qs);
}

TEST(KnowledgeToolsWithoutEngineTest, EveryToolSaysSearchIsNotAvailable)
{
    EngineContext engine;
    EngineContext::Scope scope{engine};
    // No factory is passed, yet the definitions are still listed, so a client sees the tools and
    // learns the reason on calling one.
    KnowledgeToolRegistry registry{[] { return std::make_shared<FakeCorpus>(); }};
    for (const Value& definition : registry.definitions()) {
        // One set of arguments serves all the tools. Ticket q1 was never opened, so the fixed
        // reply shows that the missing engine is noticed before the ticket is looked up.
        auto calling = registry.call(tool_args::fieldText(definition, u"name"),
                                     json(R"({"question":"How?","ticket":"q1"})"));
        const std::optional<Value> result = awaitTask(std::move(calling));
        // Stops the test here if there is no result, because the lines below dereference it.
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(resultIsError(*result));
        EXPECT_EQ(resultText(*result), u"Documentation search is not available in this build yet."_qs);
    }
}

} // namespace
} // namespace quorl
