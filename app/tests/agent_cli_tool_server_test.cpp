// The person's own agent CLI (the pinned npm package) reaches the editor's tool server through the
// files the editor writes into a project: `quorl mcp serve` runs on the project, the project gets
// the editor's guidance and its ".mcp.json" entry, the CLI's trust record names the folder, and
// the CLI, given the launch's token in its environment, reports the server connected. With any
// other token the server turns it away.

#include "agent_cli/cli_workspace_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace quorl {
namespace {

const QString kInstallFolder = u"/opt/quorl/agent-cli"_qs;
const QString kExecutable =
    kInstallFolder + u"/node_modules/@anthropic-ai/claude-code-linux-x64/claude"_qs;

class AgentCliToolServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(kExecutable).isExecutable()) {
            const std::string message = "the agent CLI is not installed at " +
                                        kInstallFolder.toStdString() +
                                        "; run scripts/install-deps.sh";
            if (qEnvironmentVariable("QUORL_REQUIRE_AGENT_CLI") == u"1"_qs)
                FAIL() << message;
            GTEST_SKIP() << message;
        }
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile manifest(project.filePath(u"project.json"_qs));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write("{\"title\": \"Harbor\", \"entry\": \"quorl/main.quorl\"}\n");
    }

    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
            server.waitForFinished(15'000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
        made.insert(u"HOME"_qs, home.path());
        made.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        made.remove(u"QUORL_MCP_PORT"_qs);
        made.remove(u"CLAUDE_CONFIG_DIR"_qs);
        return made;
    }

    // Starts the tool server on the project; its address and token, or none.
    std::optional<std::pair<QString, QString>> serve()
    {
        server.setProcessEnvironment(environment());
        server.start(QStringLiteral(QUORL_PROGRAM),
                     {u"mcp"_qs, u"serve"_qs, project.path(), u"--port"_qs, u"0"_qs});
        if (!server.waitForStarted(5'000))
            return std::nullopt;
        QByteArray out;
        QDeadlineTimer deadline(30'000);
        while (!out.contains('\n') && !deadline.hasExpired()) {
            server.waitForReadyRead(100);
            out += server.readAllStandardOutput();
        }
        const QRegularExpressionMatch line =
            QRegularExpression(u"^listening on (http://127\\.0\\.0\\.1:\\d+/quorl-mcp); token in "
                               u"(.+)\\n$"_qs)
                .match(QString::fromUtf8(out));
        QFile token(line.captured(2));
        if (!line.hasMatch() || !token.open(QIODevice::ReadOnly))
            return std::nullopt;
        return std::pair{line.captured(1), QString::fromUtf8(token.readAll()).trimmed()};
    }

    // What `claude mcp get` says of the editor's server with `token` in the environment.
    QString serverStatus(const QString& token)
    {
        QProcessEnvironment cli = environment();
        cli.insert(u"QUORL_MCP_TOKEN"_qs, token);
        QProcess get;
        get.setProcessEnvironment(cli);
        get.setWorkingDirectory(project.path());
        get.setProcessChannelMode(QProcess::MergedChannels);
        get.start(kExecutable, {u"mcp"_qs, u"get"_qs, cliEditorServerName});
        if (!get.waitForFinished(60'000))
            get.kill();
        return QString::fromUtf8(get.readAll());
    }

    QTemporaryDir project;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess server;
};

TEST_F(AgentCliToolServerTest, ConnectsWithTheLaunchTokenAndIsTurnedAwayWithAnother)
{
    const std::optional<std::pair<QString, QString>> served = serve();
    ASSERT_TRUE(served) << server.readAll().toStdString();
    const auto& [address, token] = *served;
    ASSERT_TRUE(installProjectMemory(project.path(), address, QStringLiteral(QUORL_PROGRAM)));
    // The record of a person who has used the CLI before; the editor adds the folder to it.
    const QString record = home.filePath(u".claude.json"_qs);
    QFile existing(record);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("{\"projects\": {}}\n");
    existing.close();
    ASSERT_TRUE(grantWorkspaceTrust(project.path(), record));
    QFile written(project.filePath(u".mcp.json"_qs));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains(token.toUtf8())) << "the file names the token only";

    const QString connected = serverStatus(token);
    EXPECT_TRUE(connected.contains(u"Connected"_qs)) << connected.toStdString();
    const QString refused = serverStatus(QString(64, u'0'));
    EXPECT_TRUE(refused.contains(u"401"_qs)) << refused.toStdString();
    EXPECT_FALSE(refused.contains(u"Connected"_qs)) << refused.toStdString();
}

} // namespace
} // namespace quorl
