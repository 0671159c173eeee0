// The agents' diagnostics as they meet them: the official MCP SDK client against "quorl mcp serve"
// on a project with faults in several files. The list names them, `fix: true` repairs them on
// disk and the list that follows is shorter; the keyframe tool moves a key.

#include "mcp_sdk_calls.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace quorl {
namespace {

// Each test gets its own project, home and runtime folder. The project holds two pages with one
// misspelt element each (Txt and Colum) and a scene with two keyframes.
class McpDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // root has to be set before the first put, which builds its paths on it. With symlinks
        // resolved, server, client and file checks share one spelling of the folder.
        root = QDir(project.path()).canonicalPath();
        put(u"project.json"_qs, "{\n  \"name\": \"broken\"\n}\n");
        put(u"pages/home.quorl"_qs, "Column\n  Txt \"Welcome\"\n");
        put(u"pages/about.quorl"_qs, "Column\n  Text \"About\"\n  Colum\n    Text \"x\"\n");
        put(u"scenes/intro.quorl"_qs, "Column\n  *Scene duration:4\n    *Track value:@x\n"
                                      "      *Keyframe at:1 v:0\n      *Keyframe at:2 v:10\n");
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        // processId is 0 when nothing runs, and kill with 0 would signal the test's own process
        // group, hence the check. TearDown also runs after a failed ASSERT, so a test that returns
        // early still ends its server here.
        if (server.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
            server.waitForFinished(15'000);
        }
    }

    void put(const QString& name, const QByteArray& bytes)
    {
        const QString path = root + u'/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as an empty string, so it shows up as a failed comparison
    // in the test.
    QString read(const QString& name)
    {
        QFile file(root + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Server and client both take this environment: the client finds the server through the record
    // under HOME, so the two must agree on it. A port set in the developer's own shell is dropped.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
        made.insert(u"HOME"_qs, home.path());
        made.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        made.remove(u"QUORL_MCP_PORT"_qs);
        return made;
    }

    // The texts of the calls as the SDK client printed them.
    QStringList callThroughSdk(const QByteArray& calls)
    {
        // A failed run gives null, which leaves the list empty; the size check in the test then
        // stops it before a text is indexed.
        const Value decoded = testing::callMcpThroughSdk(environment(), root, calls);
        QStringList texts;
        if (decoded.isList()) {
            for (const Value& result : *decoded.toList())
                texts << result.toMap()->value(Value(u"text")).toString();
        }
        return texts;
    }

    QTemporaryDir project;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QString root;
    // Declared after the folders, so it is destroyed before they are removed.
    QProcess server;
};

TEST_F(McpDiagnosticsTest, TheSdkClientListsRepairsAndListsAgainAndMovesAKey)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    ASSERT_TRUE(testing::startMcpServe(server, environment(), root));

    const QStringList texts = callThroughSdk(R"([
        ["quorl_diagnostics", {}],
        ["quorl_diagnostics", {"fix": true}],
        ["quorl_diagnostics", {}],
        ["quorl_timeline", {"path": "scenes/intro.quorl"}],
        ["quorl_keyframe", {"path": "scenes/intro.quorl", "line": 4, "at": "2.5s"}],
        ["quorl_keyframe", {"path": "../elsewhere.quorl", "line": 4, "at": 1}]
    ])");
    ASSERT_EQ(texts.size(), 6);
    // Both broken pages, neither of them open anywhere.
    EXPECT_TRUE(texts[0].startsWith(u"## Diagnostics ("_qs)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(u"**pages/home.quorl**"_qs)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(u"**pages/about.quorl**"_qs)) << texts[0].toStdString();
    // One repair per page: Txt becomes Text and Colum becomes Column, while indentation and the
    // other lines stay byte for byte.
    EXPECT_TRUE(texts[1].startsWith(u"## Fixed (2) — 2 file(s) changed\nChanged on disk: "_qs))
        << texts[1].toStdString();
    EXPECT_EQ(read(u"pages/home.quorl"_qs), u"Column\n  Text \"Welcome\"\n"_qs);
    EXPECT_EQ(read(u"pages/about.quorl"_qs),
              u"Column\n  Text \"About\"\n  Column\n    Text \"x\"\n"_qs);
    EXPECT_FALSE(texts[2].contains(u"unknown_element"_qs)) << texts[2].toStdString();
    EXPECT_TRUE(texts[3].contains(u"\"line\": 4"_qs)) << texts[3].toStdString();
    EXPECT_EQ(texts[4], u"`scenes/intro.quorl` line 4: moment → 2.5s."_qs);
    EXPECT_TRUE(read(u"scenes/intro.quorl"_qs).contains(u"*Keyframe at:2.5 v:10"_qs))
        << read(u"scenes/intro.quorl"_qs).toStdString();
    EXPECT_EQ(texts[5], uR"({"error":"file not found: ../elsewhere.quorl"})"_qs);
}

} // namespace
} // namespace quorl
