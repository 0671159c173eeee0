// The official MCP SDK client against the editor's tool server with the agents' git tool over the
// real engine: a commit that git accepts, and a push that waits until the person accepts it.

#include "git_session/agent_git_tools.h"

#include "git/testing/loopback_git_servers.h"

#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/project_consent_gate.h"
#include "engine/engine_context.h"
#include "engine/system_clock.h"
#include "http_test_client.h"
#include "mcp_tools/embedded_mcp_server.h"
#include "mcp_tools/tool_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using git_testing::runCommand;

// Puts a working repository, a bare remote, the git tools, the consent gate and the server into
// one process. A tool call enters through the server's registry and reaches `tools`; a push goes
// on to `gate`, which holds it until the test calls `decide`. Members are built in the order
// written and destroyed in reverse, so the server goes before the registry, and the tools before
// the gate and engine they refer to.
class AgentGitSdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(
            QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")))
            << "the MCP SDK is not installed in " MCPCHECK_DIR;
        // The branch is named here so the result does not depend on `init.defaultBranch` in the
        // user's git settings.
        runCommand({"git", "init", "-q", "-b", "main", project});
        // The identity is stored in the repository, so a commit works on a machine that has no
        // global one.
        git({"config", "user.name", "Agent"});
        git({"config", "user.email", "agent@x"});
        writeFile("README.md", "hello\n");
        git({"add", "-A"});
        git({"commit", "-q", "-m", "first"});
        runCommand({"git", "init", "-q", "--bare", "-b", "main", bare});
        git({"remote", "add", "origin", bare});
        // Gives `main` its upstream and leaves "first" as the remote's newest commit, the value
        // `bareLog` must show until consent is given.
        git({"push", "-q", "-u", "origin", "main"});
        // Stays untracked: this is the change left for the agent to commit.
        writeFile("page.txt", "page\n");

        // The parameters are taken by value, so the coroutine keeps its own copies across
        // suspension. The captured `this` lives in the lambda object, so the stored handler must
        // outlast a running call.
        registry->handlers().gitControl = [this](QString op,
                                                 Value arguments) -> Task<std::optional<Value>> {
            auto answering = tools.call(std::move(op), std::move(arguments));
            co_return co_await std::move(answering);
        };
        // Port 0 lets the system pick a free port; the test reads the chosen one from
        // `server.port()`.
        const Result<void> started = server.start(registry, 0);
        ASSERT_TRUE(started.has_value()) << started.error().message.toStdString();
    }
    // Disposal reports through a callback, so events are served until it arrives. This runs before
    // the members are destroyed, while the temporary folder still exists.
    void TearDown() override
    {
        bool disposed = false;
        engine->dispose([&] { disposed = true; });
        testing::serveUntil([&] { return disposed; }, 10000);
    }
    // Returns standard output alone, with its final newline, which is why the expected texts end
    // in "\n". The exit code is not passed on.
    std::string git(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"git", "-C", project};
        argv.insert(argv.end(), args.begin(), args.end());
        return runCommand(argv).out;
    }
    // The file is closed when `file` leaves scope, so the bytes are on disk before the next git
    // command. A failed assertion ends this helper, not its caller.
    void writeFile(const char* name, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(project) + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Reads the subject of the bare repository's newest commit straight from its own HEAD, so it
    // changes only when a push has arrived.
    std::string bareLog() { return runCommand({"git", "-C", bare, "log", "-1", "--format=%s"}).out; }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engineContext{{clock, QStringLiteral("sdk")}};
    EngineContext::Scope scope{engineContext};
    QTemporaryDir dir;
    std::string project = dir.path().toStdString() + "/site";
    std::string bare = dir.path().toStdString() + "/remote.git";
    std::shared_ptr<SidecarGitEngine> engine =
        std::make_shared<SidecarGitEngine>(QStringLiteral(QUORL_GIT_PROGRAM));
    std::vector<AgentProjectConsent> shown;
    QStringList delivered;
    // Stands in for the window: cards are recorded in `shown` and messages to the agent in
    // `delivered`, and a test answers by calling `decide`.
    ProjectConsentGate gate{{
        .show =
            [this](const AgentProjectConsent& consent) {
                shown.push_back(consent);
                return true;
            },
        .lock = [](const QString&, bool) {},
        .deliver = [this](const QString& text) { delivered << text; },
    }};
    // `deferNetwork` does not start `run`; it hands it to the gate, so the push can begin only
    // from the gate's decision.
    AgentGitTools tools{{
        .engineOf = [this] { return engine; },
        .workingRoot = [this] { return std::optional<QString>(QString::fromStdString(project)); },
        .deferNetwork =
            [this](GitNetworkAct act, QString folder, std::optional<QString> destination,
                   AgentGitTools::NetworkRun run) {
                EXPECT_EQ(act, GitNetworkAct::push);
                return gate.ask(ConsentAct::push, folder, std::move(run), std::nullopt,
                                std::nullopt, std::move(destination));
            },
        .projectsFolder = [] { return std::optional<QString>(); },
    }};
    std::shared_ptr<ToolRegistry> registry = std::make_shared<ToolRegistry>(u"/tmp"_qs);
    EmbeddedMcpServer server{u"127.0.0.1"_qs, [](const QString&) {}};
};

// The Node script prints one JSON object whose `commit`, `push` and `again` entries hold the
// results of three tool calls. The test checks each against the repositories, then answers the
// card itself.
TEST_F(AgentGitSdkTest, TheAgentCommitsAndItsPushWaitsForThePerson)
{
    QProcess node;
    node.setProgram(QStringLiteral(NODE_PROGRAM));
    node.setArguments({QStringLiteral(GIT_SDK_CHECK_SCRIPT), QString::number(*server.port())});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUORL_MCP_TOKEN"_qs, QString::fromLatin1(server.token()));
    environment.insert(u"QUORL_MCPCHECK_DIR"_qs, QStringLiteral(MCPCHECK_DIR));
    node.setProcessEnvironment(environment);
    bool finished = false;
    // The server answers from this same process, so events must be served while Node runs; a
    // blocking `waitForFinished` would leave its requests unanswered.
    QObject::connect(&node, &QProcess::finished, [&] { finished = true; });
    node.start();
    ASSERT_TRUE(testing::serveUntil([&] { return finished; }, 60000)) << "node did not end";
    const QByteArray output = node.readAllStandardOutput();
    const Result<Value> decoded = decodeJsonUtf8(output.trimmed());
    ASSERT_TRUE(decoded) << output.constData();
    const ValueMap& report = *decoded->toMap();
    ASSERT_EQ(report.value(u"ok"_qs), Value(true))
        << output.constData() << node.readAllStandardError().constData();

    const ValueMap& commit = *report.value(u"commit"_qs).toMap();
    EXPECT_EQ(commit.value(u"isError"_qs), Value(false)) << output.constData();
    EXPECT_EQ(git({"log", "-1", "--format=%s"}), "Add the page from the agent\n");
    // `git fsck` exits with a non-zero code on damaged or missing objects, so this checks what the
    // engine wrote as well as what the log shows.
    EXPECT_EQ(runCommand({"git", "-C", project, "fsck", "--no-progress"}).exitCode, 0);

    // A push that waits for consent is no error: the agent gets a text telling it that nothing was
    // done yet.
    const ValueMap& push = *report.value(u"push"_qs).toMap();
    EXPECT_EQ(push.value(u"isError"_qs), Value(false));
    EXPECT_TRUE(push.value(u"text"_qs).toString().contains(u"NOTHING HAS HAPPENED YET"_qs))
        << output.constData();
    // A second push while the card is open is refused, and the remote still ends at "first".
    const ValueMap& again = *report.value(u"again"_qs).toMap();
    EXPECT_EQ(again.value(u"isError"_qs), Value(true));
    EXPECT_TRUE(again.value(u"text"_qs).toString().contains(u"already on screen"_qs));
    EXPECT_EQ(bareLog(), "first\n");

    // Two push calls were made but one card was shown, because the refused call adds none.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().action, u"push"_qs);
    EXPECT_TRUE(shown.front().path.endsWith(u" → "_qs + QString::fromStdString(bare)))
        << shown.front().path.toStdString();
    // Accepting runs the held push. `deciding` keeps that task alive while the loop serves it.
    bool decided = false;
    auto deciding = gate.decide(shown.front().id, true).then([&] { decided = true; });
    ASSERT_TRUE(testing::serveUntil([&] { return decided; }, 30000));
    EXPECT_TRUE(delivered.isEmpty()) << delivered.join(u'\n').toStdString();
    EXPECT_EQ(bareLog(), "Add the page from the agent\n");
}

} // namespace
} // namespace quorl
