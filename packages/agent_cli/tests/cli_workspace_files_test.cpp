/*
 * Checks how a workspace is prepared for the CLI: the MCP server entry, the rule and agent files,
 * the trust record, the user's model and the list of trusted tools. The merging functions take the
 * text of a file and answer the new text, or nullopt when nothing is to be written, and are tested
 * on plain strings. The installers and the trust functions run on a temporary folder. Two rules
 * return throughout: JSON of an unexpected shape is left as it is, and a file that already says
 * the right thing is not written again.
 */
#include "agent_cli/cli_workspace_files.h"

#include "agent_cli_test_support.h"
#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "pty/program_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The same URL stands in editorEntryJson(), so the two must change together.
const QString address = QStringLiteral("http://127.0.0.1:4711/sse");

// Indented for its place inside "mcpServers": the caller supplies the four spaces before the key,
// and the lines below bring their own six and eight. The token appears only as the name of an
// environment variable, which must reach the file unexpanded.
QString editorEntryJson()
{
    return QStringLiteral("\"quorl-editor\": {\n      \"type\": \"sse\",\n      \"url\": "
                          "\"http://127.0.0.1:4711/sse\",\n      \"headers\": {\n        "
                          "\"Authorization\": \"Bearer ${QUORL_MCP_TOKEN}\"\n      }\n    }");
}

// A text without a note means write this, a note without a text says why the file is left alone,
// and neither means there is nothing to do.
TEST(ProjectMcpConfigTest, MergeTable)
{
    struct Case {
        const char* name;
        // nullopt stands for a missing file, which is created, unlike a file holding "{", which is
        // reported as not JSON.
        std::optional<QString> existing;
        std::optional<QString> address;
        std::optional<QString> text;
        std::optional<QString> note;
    };
    // In the third row "x", "a" and "b" keep their order, the old "quorl-editor" is replaced whole
    // in its own place instead of moving to the end, and "quorl-knowledge" disappears. The result
    // is written out again with an indent of two, so the compact input comes back spread over
    // lines.
    const Case cases[] = {
        {"no address: nothing to do", QStringLiteral("{}"), std::nullopt, std::nullopt,
         std::nullopt},
        {"no file", std::nullopt, address,
         QStringLiteral("{\n  \"mcpServers\": {\n    ") + editorEntryJson() +
             QStringLiteral("\n  }\n}\n"),
         std::nullopt},
        {"others kept in order, ours in place, the knowledge entry gone",
         QStringLiteral("{\"x\":1,\"mcpServers\":{\"a\":{},\"quorl-editor\":{\"url\":\"old\"},"
                        "\"quorl-knowledge\":{},\"b\":{}}}"),
         address,
         QStringLiteral("{\n  \"x\": 1,\n  \"mcpServers\": {\n    \"a\": {},\n    ") +
             editorEntryJson() + QStringLiteral(",\n    \"b\": {}\n  }\n}\n"),
         std::nullopt},
        {"a list", QStringLiteral("[1]"), address, std::nullopt,
         QStringLiteral(".mcp.json is not an object")},
        {"not JSON", QStringLiteral("{"), address, std::nullopt,
         QStringLiteral(".mcp.json is not JSON")},
        {"servers as a list", QStringLiteral("{\"mcpServers\":[]}"), address, std::nullopt,
         QStringLiteral(".mcp.json has an mcpServers of a shape we do not know")},
    };
    for (const Case& c : cases) {
        // Text and note are compared separately, because a refused merge must give its note and
        // also no text.
        const ProjectMcpConfigEdit edit = mergeProjectMcpConfig(c.existing, c.address);
        EXPECT_EQ(edit.text, c.text) << c.name;
        EXPECT_EQ(edit.note, c.note) << c.name;
    }
}

TEST(ProjectMcpConfigTest, EnabledServersTable)
{
    const QStringList ours{QStringLiteral("quorl-editor")};
    // Without a settings file, one is made that holds just this list.
    EXPECT_EQ(mergeEnabledMcpServers(std::nullopt, ours),
              QStringLiteral("{\n  \"enabledMcpjsonServers\": [\n    \"quorl-editor\"\n  ]\n}\n"));
    // A server the person has disabled stays disabled; it is not added to the enabled list as
    // well.
    EXPECT_EQ(mergeEnabledMcpServers(
                  QStringLiteral("{\"disabledMcpjsonServers\":[\"quorl-editor\"]}"), ours),
              std::nullopt);
    // An entry that is not a string makes the list one of unknown shape, so nothing is added to
    // it.
    EXPECT_EQ(mergeEnabledMcpServers(QStringLiteral("{\"enabledMcpjsonServers\":[1]}"), ours),
              std::nullopt);
    EXPECT_EQ(mergeEnabledMcpServers(
                  QStringLiteral("{\"enabledMcpjsonServers\":[\"quorl-editor\"]}"), ours),
              std::nullopt);
    EXPECT_EQ(mergeEnabledMcpServers(QStringLiteral("[]"), ours), std::nullopt);
    // Other keys and servers stay in front, and ours is appended.
    EXPECT_EQ(mergeEnabledMcpServers(
                  QStringLiteral("{\"k\":true,\"enabledMcpjsonServers\":[\"a\"]}"), ours),
              QStringLiteral("{\n  \"k\": true,\n  \"enabledMcpjsonServers\": [\n    \"a\",\n    "
                             "\"quorl-editor\"\n  ]\n}\n"));
}

class WorkspaceFilesTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    // A missing file and an empty one both read as an empty string, so the tests that care about
    // absence ask QFileInfo::exists() instead.
    QString read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Makes the parent folders first, since QFile does not create them, and replaces what the file
    // held before.
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    qint64 modified(const QString& relative) const
    {
        return QFileInfo(path(relative)).lastModified().toMSecsSinceEpoch();
    }

    // The scope refers to the engine, so the engine is declared first and outlives it.
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir dir;
};

// The project.json makes this an "app" workspace, and the address brings in the MCP entry and the
// knowledge agent, which the description shows as "+knowledge".
TEST_F(WorkspaceFilesTest, InstallWritesTheGuidanceAndWritesNothingTheSecondTime)
{
    write(QStringLiteral("project.json"), "{}");
    Result<ProjectMemory> first =
        installProjectMemory(dir.path(), address, QStringLiteral("/opt/quorl/quorl"));
    ASSERT_TRUE(first.has_value()) << first.error().message.toStdString();
    EXPECT_EQ(first->toString(), QStringLiteral("ProjectMemory(app in ") + dir.path() +
                                     QStringLiteral(" +knowledge)"));
    EXPECT_TRUE(
        read(QStringLiteral(".claude/rules/quorl-ide.md")).contains(QStringLiteral("data/theme/")));
    EXPECT_TRUE(
        read(QStringLiteral(".mcp.json")).contains(QStringLiteral("Bearer ${QUORL_MCP_TOKEN}")));
    EXPECT_TRUE(read(QStringLiteral(".claude/settings.local.json"))
                    .contains(QStringLiteral("quorl-editor")));
    EXPECT_TRUE(read(QStringLiteral(".claude/agents/quorl-knowledge.md"))
                    .startsWith(QStringLiteral("---\nname: quorl-knowledge\n")));

    const QString files[] = {QStringLiteral(".claude/rules/quorl-ide.md"),
                             QStringLiteral(".mcp.json"),
                             QStringLiteral(".claude/settings.local.json")};
    // Despite the name, each entry joins the modification time in milliseconds with the birth
    // time. Writing in place changes the first, and replacing the file by a new one can change the
    // second. Where the file system reports no birth time that part is empty, and the modification
    // time decides alone.
    std::vector<QString> inodes;
    for (const QString& file : files)
        inodes.push_back(QString::number(QFileInfo(path(file)).lastModified().toMSecsSinceEpoch()) +
                         QFileInfo(path(file)).birthTime().toString());
    // Same arguments as the first time, so each of the three files already has its wanted content
    // and must keep its times.
    ASSERT_TRUE(
        installProjectMemory(dir.path(), address, QStringLiteral("/opt/quorl/quorl")).has_value());
    for (std::size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(QString::number(QFileInfo(path(files[i])).lastModified().toMSecsSinceEpoch()) +
                      QFileInfo(path(files[i])).birthTime().toString(),
                  inodes[i])
            << files[i].toStdString();
}

// A list in .mcp.json is no error for the whole installation: it succeeds and carries a note. The
// list keeps its exact bytes, the settings do not get the server enabled either, and the rules and
// the agent are written all the same.
TEST_F(WorkspaceFilesTest, AnMcpListIsLeftAloneWhileTheRulesAreStillWritten)
{
    write(QStringLiteral(".mcp.json"), "[1, 2]");
    write(QStringLiteral(".claude/settings.local.json"), "{\"mine\": 1}");
    Result<ProjectMemory> memory = installProjectMemory(dir.path(), address, QStringLiteral("/q"));
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->mcpConfigNote, QStringLiteral(".mcp.json is not an object"));
    EXPECT_EQ(read(QStringLiteral(".mcp.json")), QStringLiteral("[1, 2]"));
    EXPECT_EQ(read(QStringLiteral(".claude/settings.local.json")), QStringLiteral("{\"mine\": 1}"));
    EXPECT_FALSE(read(QStringLiteral(".claude/rules/quorl-ide.md")).isEmpty());
    EXPECT_FALSE(read(QStringLiteral(".claude/agents/quorl-knowledge.md")).isEmpty());
}

TEST_F(WorkspaceFilesTest, NoAddressRemovesTheKnowledgeAgentAndTouchesNoMcpFile)
{
    write(QStringLiteral(".claude/agents/quorl-knowledge.md"), "old");
    Result<ProjectMemory> memory =
        installProjectMemory(dir.path(), std::nullopt, QStringLiteral("/q"));
    ASSERT_TRUE(memory.has_value());
    EXPECT_FALSE(memory->knowledgeAgentWritten);
    EXPECT_EQ(memory->mode, QStringLiteral("home"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".claude/agents/quorl-knowledge.md"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".mcp.json"))));
}

TEST_F(WorkspaceFilesTest, ModesFollowTheFolder)
{
    EXPECT_EQ(cliWorkspaceMode(QString()), QStringLiteral("home"));
    EXPECT_EQ(cliWorkspaceMode(dir.path()), QStringLiteral("home"));
    write(QStringLiteral("project.json"), "{}");
    EXPECT_EQ(cliWorkspaceMode(dir.path()), QStringLiteral("app"));
    write(QStringLiteral("brandkit.json"), "{}");
    EXPECT_EQ(cliWorkspaceMode(dir.path()), QStringLiteral("brandkit"));
}

TEST_F(WorkspaceFilesTest, RuleCommandsRunNothingAFolderNameHolds)
{
    // The command of the rule files, run by a POSIX shell as the model would, starts the editor
    // with the folder as one argument and runs nothing inside the name.
    const QString folder = path(QStringLiteral("a'b $(touch x)"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The script repeats '%s|' for each argument and writes the result beside itself, so
    // "--open|<folder>|" proves exactly two arguments. Its own name has a space, which tests the
    // quoting of the program too.
    const QString editor = testing_support::writeScript(
        path(QStringLiteral("my editor")), "printf '%s|' \"$@\" > \"$(dirname \"$0\")/argv\"\n");
    const QString section = revivalSection(editor, folder);
    // The 4 is the length of the fence, three backticks and a line break, so the command starts
    // right after it and runs to the end of that line.
    const qsizetype start = section.indexOf(QStringLiteral("```\n")) + 4;
    const QString command =
        section.mid(start, section.indexOf(QLatin1Char('\n'), start) - start).trimmed();
    ProgramRunOptions options;
    options.program = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"), command};
    // Only PATH is given, which the script needs to find dirname.
    options.environment = QStringList{QStringLiteral("PATH=/usr/bin:/bin")};
    const ProgramRun run = testing_support::runToEnd(runProgram(options)).value();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(read(QStringLiteral("argv")), QStringLiteral("--open|") + folder + QLatin1Char('|'));
    // A command run from the folder name would leave "x" in the shell's working directory, so both
    // the temporary folder and the current one are checked.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("x"))));
    EXPECT_TRUE(userRuleFile(editor).contains(shellQuoted(editor) +
                                              QStringLiteral(" --open \"<ABSOLUTE DIR>\"")));
}

// Asks for trust through different spellings of one path, then grants it to a second folder and
// checks what became of the record.
TEST_F(WorkspaceFilesTest, TrustKeysAndGrant)
{
    const QString record = path(QStringLiteral(".claude.json"));
    const QString project = path(QStringLiteral("Proj"));
    ASSERT_TRUE(QDir().mkpath(project));
    ASSERT_TRUE(QFile::link(project, path(QStringLiteral("link"))));
    // "Proj/" is stored with a trailing separator and a real true, "text" with the string "true",
    // which must not count. numStartups is there to show that a grant keeps unrelated keys.
    write(QStringLiteral(".claude.json"),
          QByteArray("{\"numStartups\":3,\"projects\":{\"") + dir.path().toUtf8() +
              "/Proj/\":{\"hasTrustDialogAccepted\":true},\"" + dir.path().toUtf8() +
              "/text\":{\"hasTrustDialogAccepted\":\"true\"}}}");
    // Limits the record to its owner, so the check after the grant can tell whether writing it
    // opened it to others.
    QFile::setPermissions(record, QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_TRUE(cliTrustsWorkspace(project, record)) << "a trailing separator matches";
    EXPECT_TRUE(cliTrustsWorkspace(path(QStringLiteral("link")), record)) << "through a link";
    EXPECT_FALSE(cliTrustsWorkspace(path(QStringLiteral("proj")), record)) << "letter case counts";
    EXPECT_FALSE(cliTrustsWorkspace(path(QStringLiteral("text")), record)) << "\"true\" is no true";
    // No record, whether the file is missing or no path is given, means no trust.
    EXPECT_FALSE(cliTrustsWorkspace(project, path(QStringLiteral("missing.json"))));
    EXPECT_FALSE(cliTrustsWorkspace(project, std::nullopt));

    const QString other = path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    EXPECT_FALSE(cliTrustsWorkspace(other, record));
    // Granted with a trailing slash, yet the key looked up further down has none, so the path is
    // normalised before it is stored.
    EXPECT_TRUE(grantWorkspaceTrust(other + QLatin1Char('/'), record));
    EXPECT_TRUE(cliTrustsWorkspace(other, record));
    Result<Value> document = decodeJson(read(QStringLiteral(".claude.json")));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->toMap()->value(QStringLiteral("numStartups")).toInt(), 3);
    EXPECT_TRUE(document->toMap()->value(QStringLiteral("projects")).toMap()->contains(other));
    EXPECT_EQ(QFileInfo(record).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Only the record itself may remain, with no temporary or backup file beside it. Folders are
    // not counted by this filter.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << QDir(dir.path())
               .entryList(QDir::Files | QDir::Hidden)
               .join(QLatin1Char(','))
               .toStdString();

    // A record that is a list has no place for a project, so the grant answers false.
    write(QStringLiteral(".claude.json"), "[]");
    EXPECT_FALSE(grantWorkspaceTrust(other, record));
}

// HOME points into the temporary folder during the test, so the rule file of the person running it
// is not touched, and is set back at the end. The equal modification times show that the second
// call wrote nothing.
TEST_F(WorkspaceFilesTest, UserRuleFileIsWrittenOnceForThisBuild)
{
    const QString home = path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    ASSERT_TRUE(installUserMemoryForThisBuild().has_value());
    const QString rule = home + QStringLiteral("/.claude/rules/quorl-editor.md");
    QFile file(rule);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        file.readAll().contains(shellQuoted(QCoreApplication::applicationFilePath()).toUtf8()));
    file.close();
    const QDateTime written = QFileInfo(rule).lastModified();
    ASSERT_TRUE(installUserMemoryForThisBuild().has_value());
    EXPECT_EQ(QFileInfo(rule).lastModified(), written);
    qputenv("HOME", oldHome);
}

// An empty model reads as none. withUserModel() answers nullopt whenever there is nothing to
// write: for empty text, for a model already set, for removing one that is absent, and for a list.
// Otherwise it replaces the value in place, or drops the key when no model is given, and keeps the
// others.
TEST(UserSettingsTest, ModelReadAndReplace)
{
    EXPECT_EQ(readUserModel(QStringLiteral("{\"model\":\"opus\"}")), QStringLiteral("opus"));
    EXPECT_EQ(readUserModel(QStringLiteral("{\"model\":\"\"}")), std::nullopt);
    EXPECT_EQ(readUserModel(QStringLiteral("not json")), std::nullopt);
    EXPECT_EQ(withUserModel(QString(), QStringLiteral("opus")), std::nullopt);
    EXPECT_EQ(withUserModel(QStringLiteral("{}"), std::nullopt), std::nullopt);
    EXPECT_EQ(withUserModel(QStringLiteral("{\"model\":\"opus\"}"), QStringLiteral("opus")),
              std::nullopt);
    EXPECT_EQ(withUserModel(QStringLiteral("{\"a\":1,\"model\":\"x\"}"), QStringLiteral("opus")),
              QStringLiteral("{\n  \"a\": 1,\n  \"model\": \"opus\"\n}\n"));
    EXPECT_EQ(withUserModel(QStringLiteral("{\"a\":1,\"model\":\"x\"}"), std::nullopt),
              QStringLiteral("{\n  \"a\": 1\n}\n"));
    EXPECT_EQ(withUserModel(QStringLiteral("[]"), QStringLiteral("opus")), std::nullopt);
}

// Entries that are not strings are dropped and the rest keep their order, so ["a",1,null,"b"]
// gives "a" and "b". The encoded text ends without a line break, unlike the settings texts above.
TEST(TrustedToolsTest, RoundTripSkipsOtherShapes)
{
    EXPECT_EQ(encodeTrustedTools({QStringLiteral("mcp__a__*")}),
              QStringLiteral("{\n  \"trusted\": [\n    \"mcp__a__*\"\n  ]\n}"));
    EXPECT_EQ(decodeTrustedTools(QStringLiteral("{\"trusted\":[\"a\",1,null,\"b\"]}")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(decodeTrustedTools(QStringLiteral("{\"trusted\":{}}")).isEmpty());
}

} // namespace
} // namespace quorl
