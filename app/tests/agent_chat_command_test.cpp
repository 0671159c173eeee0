/*
 * Runs the quorl program as a child process and talks to it over its standard streams, while a
 * fake chat service in the test process plays the model. SetUp points the child at the fake
 * through a settings file in a temporary home. The chat tests queue the fake's answers before
 * starting the child, then type lines and wait for pieces of JSON in its output. Those waits have
 * to keep this process's event loop turning, because the fake answers from it.
 */
#include "agent_api/testing/fake_chat_completions.h"
#include "async/event_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// "quorl agent chat" against a scripted chat-completions service in this process.
class AgentChatCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_home.path() + u"/.quorl"_qs);
        QFile settings(m_home.path() + u"/.quorl/deepseek.json"_qs);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral(R"({"mode":"direct","app_token":"sk-test","base_url":"%1"})")
                           .arg(m_fake.baseUrl())
                           .toUtf8());
        settings.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The temporary home makes the child find the settings written above and keeps it away
        // from the home of whoever runs the tests.
        environment.insert(u"HOME"_qs, m_home.path());
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        // The child would otherwise inherit these from the shell that runs the tests, and they
        // should not compete with the settings file.
        environment.remove(u"DEEPSEEK_MODE"_qs);
        environment.remove(u"DEEPSEEK_BASE_URL"_qs);
        environment.remove(u"DEEPSEEK_APP_TOKEN"_qs);
        m_chat.setProcessEnvironment(environment);
    }
    void TearDown() override
    {
        // A failed assertion can leave a test before it types "/quit", so a child still running is
        // killed here.
        if (m_chat.state() != QProcess::NotRunning) {
            m_chat.kill();
            m_chat.waitForFinished(5000);
        }
    }
    void start(const QString& backend = u"deepseek"_qs)
    {
        m_chat.start(QStringLiteral(QUORL_PROGRAM), {u"agent"_qs, u"chat"_qs, u"--backend"_qs,
                                                     backend, u"--project"_qs, m_project.path()});
        ASSERT_TRUE(m_chat.waitForStarted(10000));
    }
    void type(const QString& line) { m_chat.write(line.toUtf8() + '\n'); }
    // Pumps this process's loop (the fake serves from it) until the output holds `text`.
    bool waitForOutput(const QByteArray& text, int ms = 20000)
    {
        // Output is gathered across calls and searched from its start, so text that already
        // appeared matches at once. A test should wait for text that is new at that step.
        QDeadlineTimer deadline(ms);
        while (!m_output.contains(text) && !deadline.hasExpired()) {
            processEventsOrWait(10);
            m_output += m_chat.readAllStandardOutput();
        }
        return m_output.contains(text);
    }
    QByteArray permissionId() const
    {
        // This finds the first permission request in all the output so far, so it suits a test
        // with a single request. An id of "p1" after the marker gives p1, as the text up to the
        // next quote is taken.
        const qsizetype at = m_output.indexOf(R"("type":"permission","id":")");
        if (at < 0)
            return {};
        const qsizetype start = at + qsizetype(strlen(R"("type":"permission","id":")"));
        return m_output.mid(start, m_output.indexOf('"', start) - start);
    }

    FakeChatCompletions m_fake;
    QTemporaryDir m_home;
    QTemporaryDir m_project;
    QProcess m_chat;
    QByteArray m_output;
};

TEST_F(AgentChatCommandTest, StreamsAReplyAndRunsAShellCommandOnlyAfterAllow)
{
    // The answers are used in order: a reply in two pieces that must come out joined, then a call
    // of the shell tool, then the closing text once the tool's result has gone back to the model.
    m_fake.enqueue(FakeAnswer::events(
        {R"({"choices":[{"delta":{"content":"Hello "}}]})",
         R"({"choices":[{"delta":{"content":"there."},"finish_reason":"stop"}]})"}));
    m_fake.enqueue(FakeAnswer::events(
        {R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"c1","function":{"name":"run_shell","arguments":"{\"command\":\"touch made-by-shell\"}"}}]},"finish_reason":"tool_calls"}]})"}));
    m_fake.enqueue(FakeAnswer::events(
        {R"({"choices":[{"delta":{"content":"Made it."},"finish_reason":"stop"}]})"}));
    start();
    type(u"say hello"_qs);
    ASSERT_TRUE(waitForOutput(R"("text":"Hello there.")"));
    type(u"make a file"_qs);
    ASSERT_TRUE(waitForOutput(R"("type":"permission")"));
    // Waiting for this status means the command has reached the point of asking, so the missing
    // file below shows that it is held back and not merely late.
    ASSERT_TRUE(waitForOutput(R"("status":"needsApproval")"));
    const QString made = m_project.path() + u"/made-by-shell"_qs;
    EXPECT_FALSE(QFileInfo::exists(made)) << "nothing runs before the person allows it";
    type(u"/allow "_qs + QString::fromUtf8(permissionId()));
    ASSERT_TRUE(waitForOutput(R"("text":"Made it.")"));
    EXPECT_TRUE(QFileInfo::exists(made));
    // The first request of the journal belongs to the greeting, so the tools are offered from the
    // start and not just when a command is wanted.
    EXPECT_TRUE(m_fake.journal()[0].body.contains(R"("name":"run_shell")"))
        << "the model is offered the shell tool";
    EXPECT_TRUE(m_fake.journal()[0].body.contains(R"("name":"quorl_look")"));
    type(u"/quit"_qs);
    ASSERT_TRUE(m_chat.waitForFinished(10000));
    EXPECT_EQ(m_chat.exitCode(), 0);
}

TEST_F(AgentChatCommandTest, CancelEndsAStalledTurnAtOnce)
{
    // The fake sends one piece of text and then goes quiet without finishing, so the turn can end
    // only through the cancel.
    FakeAnswer stall =
        FakeAnswer::events({R"({"choices":[{"delta":{"content":"thinking"}}]})"}, false);
    stall.end = FakeAnswer::End::stall;
    m_fake.enqueue(stall);
    start();
    type(u"go"_qs);
    // Cancelling before this text arrives could stop the turn before the stream had begun.
    ASSERT_TRUE(waitForOutput(R"("text":"thinking","streaming":true)"));
    type(u"/cancel"_qs);
    ASSERT_TRUE(waitForOutput(R"({"type":"phase","phase":null})", 5000));
    QDeadlineTimer deadline(5000);
    // The child may report the end of the turn before the fake notices the closed connection, so
    // the loop is pumped until it does or five seconds pass.
    while (!m_fake.journal()[0].closedEarly && !deadline.hasExpired())
        processEventsOrWait(10);
    EXPECT_TRUE(m_fake.journal()[0].closedEarly);
    type(u"/quit"_qs);
    ASSERT_TRUE(m_chat.waitForFinished(10000));
}

TEST_F(AgentChatCommandTest, AnUnknownBackEndIsRefused)
{
    start(u"nobody"_qs);
    // No answer from the fake is needed here, so a blocking wait that does not serve it is enough.
    ASSERT_TRUE(m_chat.waitForFinished(10000));
    EXPECT_EQ(m_chat.exitCode(), 2);
    EXPECT_TRUE(m_chat.readAllStandardError().contains("Unknown active backend id: nobody"));
}

} // namespace
} // namespace quorl
