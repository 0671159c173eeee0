// "quorl mcp serve": the headless tool server of a project folder.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

// Keeps the server's record and token file in temporary folders, so a test neither sees nor
// disturbs servers of the user running it.
class McpServeCommandTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
        made.insert(u"HOME"_qs, home.path());
        made.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        made.remove(u"QUORL_MCP_PORT"_qs);
        return made;
    }
    // A missing file gives empty bytes, which differs from the "[]" of a record that exists but
    // lists no server.
    QByteArray instances() const
    {
        QFile file(home.filePath(u".quorl_mcp/instances.json"_qs));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir project;
    QTemporaryDir home;
    QTemporaryDir runtime;
};

TEST_F(McpServeCommandTest, PrintsTheAddressAndTheTokenFileAndCleansUpWhenStopped)
{
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess server;
    server.setProcessEnvironment(environment());
    // Port 0 lets the system pick a free port, so the real number is known only from the printed
    // line.
    server.start(QStringLiteral(QUORL_PROGRAM),
                 {u"mcp"_qs, u"serve"_qs, project.path(), u"--port"_qs, u"0"_qs});
    ASSERT_TRUE(server.waitForStarted(5'000));
    QByteArray out;
    QDeadlineTimer deadline(30'000);
    while (!out.contains('\n') && !deadline.hasExpired()) {
        server.waitForReadyRead(100);
        out += server.readAllStandardOutput();
    }
    // The pattern covers the whole output, so a second line would fail it. Group 1 is the port and
    // group 2 the token file: with port 40123 the file must be quorl/mcp-40123.token in the
    // runtime folder.
    const QRegularExpressionMatch line =
        QRegularExpression(
            u"^listening on http://127\\.0\\.0\\.1:(\\d+)/quorl-mcp; token in (.+)\\n$"_qs)
            .match(QString::fromUtf8(out));
    ASSERT_TRUE(line.hasMatch()) << out.constData();
    const QString tokenFile = line.captured(2);
    EXPECT_EQ(tokenFile,
              QDir(runtime.path()).filePath(u"quorl/mcp-"_qs + line.captured(1) + u".token"));
    // Token and record are read while the server still runs, because stopping it removes the one
    // and empties the other.
    QFile token(tokenFile);
    ASSERT_TRUE(token.open(QIODevice::ReadOnly));
    EXPECT_EQ(token.readAll().size(), 64);
    EXPECT_TRUE(instances().contains(QByteArray("\"mcpPort\": " + line.captured(1).toUtf8())));

    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(15'000));
    // SIGTERM has to count as an ordinary stop: exit code 0, the token file gone, and the record
    // left as an empty list instead of being deleted.
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(tokenFile));
    EXPECT_EQ(instances(), QByteArray("[]"));
}

TEST_F(McpServeCommandTest, RefusesWhatItCannotServe)
{
    // Exit code 2 stands for a command line that cannot be understood, 1 for a well-formed one
    // whose folder does not exist. The message need only occur somewhere in standard error, so
    // "usage:" is enough for the port that is not a number.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{u"mcp"_qs}, 2, "usage: quorl mcp serve DIR [--port N]"},
        {{u"mcp"_qs, u"serve"_qs}, 2, "usage: quorl mcp serve DIR [--port N]"},
        {{u"mcp"_qs, u"serve"_qs, project.path(), u"--port"_qs, u"x"_qs}, 2, "usage:"},
        {{u"mcp"_qs, u"serve"_qs, project.filePath(u"none"_qs)}, 1, "no such folder"},
    };
    for (const auto& c : cases) {
        QProcess command;
        command.setProcessEnvironment(environment());
        command.start(QStringLiteral(QUORL_PROGRAM), c.arguments);
        // A refused command must end by itself; one that began to serve would run into this time
        // limit and fail.
        ASSERT_TRUE(command.waitForFinished(15'000));
        EXPECT_EQ(command.exitCode(), c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(command.readAllStandardError().contains(c.message))
            << c.arguments.join(u' ').toStdString();
    }
    QProcess help;
    help.start(QStringLiteral(QUORL_PROGRAM), {u"--help"_qs});
    ASSERT_TRUE(help.waitForFinished(15'000));
    // Help that was asked for goes to standard output, whereas the refusals above are looked for
    // on standard error.
    EXPECT_TRUE(help.readAllStandardOutput().contains("quorl mcp serve DIR [--port N]"));
}

} // namespace
} // namespace quorl
