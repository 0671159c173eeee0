// The documentation tools as an agent meets them: the official MCP SDK client against
// "quorl mcp serve" on a project with documentation opens a question, reads two sections in one
// call, has a paraphrase refused with where it stops matching and its quoted answer accepted, and
// asks a whole question of the documentation engine.

#include "mcp_sdk_calls.h"
#include "mcp_serve_project.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

class McpKnowledgeToolsTest : public testing::McpServeProjectTest {
protected:
    void SetUp() override
    {
        put(u"project.json"_qs, R"({"title": "Cafe"})");
        put(u"pages/home.quorl"_qs, "Column\n  Text \"hi\"\n");
        // Saved with Windows line ends: the headings still cut it into sections.
        put(u"docs/guide.md"_qs,
            "# Guide\r\n\r\n## Cards\r\n\r\nA Card holds a title and a body, and it draws a "
            "shadow under itself.\r\n\r\n## Getting Started\r\n\r\nOpen the project folder "
            "first.\r\n");
        put(u"docs/layout.md"_qs,
            "# Layout\n\nA Column stacks its children. See [cards](guide.md#cards).\n");
    }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment made = McpServeProjectTest::environment();
        made.remove(u"QUORL_EDITOR_KNOWLEDGE_DIR"_qs);
        return made;
    }
};

TEST_F(McpKnowledgeToolsTest, TheSdkClientAnswersAQuestionFromQuotedSections)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess server;
    ASSERT_TRUE(testing::startMcpServe(server, environment(), root));

    const QByteArray calls = R"([
        ["quorl_knowledge_begin", {"question": "What does a Card hold?"}],
        ["quorl_knowledge_outline", {"ticket": "q1"}],
        ["quorl_knowledge_read", {"ticket": "q1",
            "paths": ["docs/guide.md#cards", "docs/guide.md#Getting Started"]}],
        ["quorl_knowledge_answer", {"ticket": "q1", "claims": [
            {"text": "A Card holds a title and a body.", "document": "docs/guide.md",
             "section": "cards",
             "quote": "A Card holds a title and a body, and it casts a shadow below it."}]}],
        ["quorl_knowledge_answer", {"ticket": "q1", "claims": [
            {"text": "A Card holds a title and a body.", "document": "docs/guide.md",
             "section": "cards", "quote": "A Card holds a title and\n a body"},
            {"text": "Layout stacks.", "document": "docs/layout.md", "section": "Layout",
             "quote": "A Column stacks its children."}]}],
        ["quorl_knowledge_answer", {"ticket": "q1", "claims": []}],
        ["quorl_knowledge_read", {"ticket": "q1", "path": "docs/guide.md"}],
        ["quorl_knowledge_read", {"path": "guide.md#cards", "from": "docs/layout.md"}],
        ["quorl_knowledge_read", {"path": "../project.json"}],
        ["quorl_knowledge_ask", {"question": "What does a Card hold?"}]
    ])";
    const Value served = testing::callMcpThroughSdk(environment(), root, calls);
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(15'000));
    ASSERT_TRUE(served.isList());
    ASSERT_EQ(served.toList()->size(), 10u);
    const auto field = [&](std::size_t i, const char16_t* key) {
        return served.toList()->at(i).toMap()->value(Value(QString::fromUtf16(key)));
    };
    const auto textOf = [&](std::size_t i) { return field(i, u"text").toString(); };
    const auto isError = [&](std::size_t i) { return field(i, u"isError") == Value(true); };

    EXPECT_EQ(textOf(0), u"q1"_qs);
    // The project's documents, then the editor's library under "library/".
    EXPECT_TRUE(textOf(1).startsWith(u"docs/guide.md\n  # Guide\n  ## Cards\n  ## Getting "
                                     u"Started\ndocs/layout.md\n  # Layout  → guide.md#cards\n"
                                     u"library/"_qs))
        << textOf(1).toStdString();
    // Two sections in one call, each under its canonical title.
    EXPECT_FALSE(isError(2));
    EXPECT_EQ(textOf(2), u"docs/guide.md § Cards\n\n\nA Card holds a title and a body, and it "
                         u"draws a shadow under itself.\n\n---\n\ndocs/guide.md § Getting "
                         u"Started\n\n\nOpen the project folder first."_qs);
    // The paraphrase is refused with where it stops matching and the line to copy.
    EXPECT_TRUE(isError(3));
    EXPECT_EQ(textOf(3),
              u"Claim \"A Card holds a title and a body.\" quotes text that does not appear in "
              u"\"cards\" of docs/guide.md. The quote must be copied from the section, not "
              u"paraphrased. Your quote matches the section up to \"…a title and a body, "
              u"and it\" — there the section goes on \"draws a shadow under itself.\", your quote "
              u"goes on \"casts a shadow below it.\". Lines from that section you can copy:\n"
              u"  A Card holds a title and a body, and it draws a shadow under itself.\n"
              u"Fix these and call answer again."_qs);
    // A section never read is refused; the good claim is kept.
    EXPECT_TRUE(isError(4));
    EXPECT_EQ(textOf(4),
              u"Claim \"Layout stacks.\" cites \"Layout\" in docs/layout.md, which was not read "
              u"in this session. Read a section before citing it.\n1 claim(s) passed and are kept "
              u"— do not send them again. Send only the fixed claims; or, if they cannot be "
              u"fixed, call answer with an empty claims list to finish with the kept ones.\nFix "
              u"these and call answer again."_qs);
    // Finishing with the kept claim, cited by the heading's own title; the question then closes.
    EXPECT_FALSE(isError(5));
    EXPECT_EQ(textOf(5), u"Answer accepted: 1 claim(s).\n- A Card holds a title and a body. "
                         u"(docs/guide.md § Cards)"_qs);
    EXPECT_TRUE(isError(6));
    EXPECT_EQ(textOf(6), u"Question q1 is no longer open — its search has finished."_qs);
    // Reading outside a question follows a link from the document it was written in, and never
    // leaves the corpus.
    EXPECT_FALSE(isError(7));
    EXPECT_TRUE(textOf(7).startsWith(u"docs/guide.md § Cards\n\n"_qs)) << textOf(7).toStdString();
    EXPECT_TRUE(isError(8));
    EXPECT_EQ(textOf(8), u"\"../project.json\" escapes the corpus. Only documents listed by the "
                         u"outline can be read."_qs);
    // Asked whole, the question goes to the documentation engine of the API back-end, whose
    // proxy a served folder cannot ask without a platform account: the answer says so.
    EXPECT_TRUE(isError(9));
    EXPECT_EQ(textOf(9), u"The tool threw: ApiNotSignedInException: no platform session"_qs);
}

} // namespace
} // namespace quorl
