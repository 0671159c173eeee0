// "quorl edit" under Xvfb, driven by an agent: the official MCP SDK client finds the editor
// through the running-editor registry, opens a tab, moves the caret and reads the active editor;
// once the window closes, the editor's registry row and token file are gone.

#include "xvfb_screen.h"
#include "async/event_waits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitFor(const std::function<bool()>& done, int millis)
{
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        processEventsOrWait(50);
        if (done())
            return true;
    }
    return false;
}

class EditWindowAgentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(screen.start({1024, 768}));
        ASSERT_TRUE(QDir(runtime.path()).exists());
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(u"a.quorl"_qs, "Column\n  Text \"a\"\n");
        writeFile(u"b.quorl"_qs, "Column\n  Text \"b1\"\n  Text \"b2\"\n  Text \"b3\"\n");
    }
    void TearDown() override { testing::endProcessGroup(editor); }

    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(project.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QProcessEnvironment agentEnvironment() const
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(screen);
        environment.insert(u"HOME"_qs, home.path());
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        environment.remove(u"QUORL_MCP_PORT"_qs);
        return environment;
    }

    QString instancesFile() const { return home.filePath(u".quorl_mcp/instances.json"_qs); }

    // The tools' answers, as the SDK client printed them.
    QByteArray callTools(const QByteArray& calls, const QString& workspace = {})
    {
        QProcess node;
        QProcessEnvironment environment = agentEnvironment();
        environment.insert(u"QUORL_MCPCHECK_DIR"_qs, QStringLiteral(MCPCHECK_DIR));
        environment.insert(u"WORKSPACE"_qs,
                           workspace.isEmpty() ? QDir(project.path()).canonicalPath() : workspace);
        environment.insert(u"CALLS"_qs, QString::fromUtf8(calls));
        node.setProcessEnvironment(environment);
        node.start(QStringLiteral(NODE_PROGRAM), {QStringLiteral(MCP_CALLS_SCRIPT)});
        waitFor([&] { return node.state() == QProcess::NotRunning; }, 60'000);
        return node.readAllStandardOutput().trimmed() + node.readAllStandardError();
    }

    void xdo(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        tool.setProcessEnvironment(environment);
        tool.start(xdotool, arguments);
        ASSERT_TRUE(tool.waitForFinished(10'000));
    }

    QString editorWindow()
    {
        QProcess search;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, screen.displayName());
        search.setProcessEnvironment(environment);
        search.start(xdotool, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Quorl - "_qs});
        search.waitForFinished(10'000);
        return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    }

    testing::XvfbScreen screen;
    QTemporaryDir project;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess editor;
    QString xdotool;
};

TEST_F(EditWindowAgentsTest, AnAgentFindsTheEditorAndSteersItsTabs)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")))
        << "scripts/install-deps.sh installs the MCP SDK into " MCPCHECK_DIR;
    editor.setProcessEnvironment(agentEnvironment());
    editor.setWorkingDirectory(project.path());
    testing::startInOwnProcessGroup(editor, QStringLiteral(QUORL_PROGRAM),
                                    {u"edit"_qs, u"a.quorl"_qs});
    ASSERT_TRUE(editor.waitForStarted(5'000));
    ASSERT_TRUE(waitFor([&] { return readAll(instancesFile()).contains("\"mcpPort\""); }, 60'000))
        << editor.readAllStandardError().toStdString();
    ASSERT_TRUE(waitFor([&] { return !editorWindow().isEmpty(); }, 60'000));
    const QString window = editorWindow();

    const QByteArray answers =
        callTools(R"([["quorl_open_tab",{"path":"b.quorl"}],["quorl_goto_line",{"line":3}],)"
                  R"(["quorl_get_active_editor",{}]])");
    const QByteArray root = QDir(project.path()).canonicalPath().toUtf8();
    EXPECT_TRUE(answers.startsWith(R"([{"text":"✓ Opened `b.quorl`","isError":false},)"
                                   R"({"text":"✓ Cursor → line 3","isError":false},)"))
        << answers.constData();
    EXPECT_TRUE(
        answers.contains(QByteArray("## Active file\\n`" + root + "/b.quorl` — cursor 3:0")))
        << answers.constData();
    EXPECT_TRUE(answers.contains(
        QByteArray("## Open files (2)\\n- `" + root + "/a.quorl`\\n- `" + root + "/b.quorl`")))
        << answers.constData();
    const QString tokenFile = QDir(runtime.path()).filePath(u"quorl"_qs);
    EXPECT_FALSE(QDir(tokenFile).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(testing::askWindowToClose(screen, window));
    // The window's own steps take at most 2 s; the leak check of a sanitizer build at its exit
    // walks the whole heap, which a loaded two-core machine takes tens of seconds for.
    ASSERT_TRUE(waitFor([&] { return editor.state() == QProcess::NotRunning; }, 120'000))
        << editor.readAllStandardError().toStdString();
    EXPECT_EQ(readAll(instancesFile()), QByteArray("[]"));
    EXPECT_TRUE(QDir(tokenFile).entryList(QDir::Files).isEmpty());
}

// What the user types is what an agent reads and locates, before anything asks for a save.
TEST_F(EditWindowAgentsTest, AnAgentReadsAndLocatesTheWordTheUserTyped)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    ASSERT_TRUE(QDir(project.path()).mkpath(u"pages"_qs));
    writeFile(u"pages/home.quorl"_qs, "Column\n  Text \"home\"\n");
    editor.setProcessEnvironment(agentEnvironment());
    editor.setWorkingDirectory(project.path());
    testing::startInOwnProcessGroup(editor, QStringLiteral(QUORL_PROGRAM),
                                    {u"edit"_qs, u"pages/home.quorl"_qs});
    ASSERT_TRUE(editor.waitForStarted(5'000));
    ASSERT_TRUE(waitFor([&] { return readAll(instancesFile()).contains("\"mcpPort\""); }, 60'000))
        << editor.readAllStandardError().toStdString();
    ASSERT_TRUE(waitFor([&] { return !editorWindow().isEmpty(); }, 60'000));
    const QString window = editorWindow();
    ASSERT_TRUE(testing::waitUntilProcessed(screen, window));

    // Keys go to the window under the pointer; the caret stands at the start of the file.
    xdo({u"mousemove"_qs, u"400"_qs, u"300"_qs});
    xdo({u"type"_qs, u"--delay"_qs, u"30"_qs, u"zebra "_qs});
    ASSERT_TRUE(testing::waitUntilProcessed(screen, window));

    // The editor's workspace is the folder of the file it opened.
    const QByteArray answers = callTools(R"([["quorl_read_file",{"path":"home.quorl"}],)"
                                         R"(["quorl_locate",{"query":"zebra"}]])",
                                         QDir(project.filePath(u"pages"_qs)).canonicalPath());
    EXPECT_TRUE(answers.startsWith(
        R"([{"text":"```quorl\nzebra Column\n  Text \"home\"\n\n```","isError":false},)"))
        << answers.constData();
    EXPECT_TRUE(answers.contains(R"(| `home.quorl:1:1` | code | `zebra Column` |)"))
        << answers.constData();

    ASSERT_TRUE(testing::askWindowToClose(screen, window));
    // The window's own steps take at most 2 s; the leak check of a sanitizer build at its exit
    // walks the whole heap, which a loaded two-core machine takes tens of seconds for.
    ASSERT_TRUE(waitFor([&] { return editor.state() == QProcess::NotRunning; }, 120'000))
        << editor.readAllStandardError().toStdString();
}

} // namespace
} // namespace quorl
