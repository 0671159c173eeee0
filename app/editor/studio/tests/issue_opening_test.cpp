/*
 * Checks how a reported issue is turned into an open file at the right line. The opener gets a
 * project root and an issue whose file is a key relative to it; it sets the shell's current file
 * and calls two callbacks, which the fixture records as strings. The refusal test checks that a
 * bad key leaves the shell and that record untouched and writes one log line.
 */
#include "editor/studio/issue_opening.h"

#include "diagnostics/quorl_issue.h"
#include "editor/studio/editor_shell_controller.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "fs/files.h"
#include "shell/key_value_storage.h"
#include "studio_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

using studio_test::EngineTest;

// The line is zero-based, as in the issue's range; start and end share it, so the issue covers a
// single line.
QuorlIssue issueAt(const QString& file, int line)
{
    QuorlIssue issue;
    issue.file = file;
    issue.range.start.line = line;
    issue.range.end.line = line;
    issue.message = QStringLiteral("Unknown variable");
    return issue;
}

class StudioIssueOpenerTest : public EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefs.init().has_value());
        ASSERT_TRUE(projectDir.isValid() && outsideDir.isValid());
        root = QDir(projectDir.path()).canonicalPath();
        ASSERT_TRUE(writeTextFileAtomically(root + QStringLiteral("/pages/home.quorl"),
                                            QStringLiteral("Text"))
                        .has_value());
        // This link gives a key that stays under the root as text but leads out of it once
        // resolved.
        ASSERT_TRUE(QFile::link(outsideDir.path(), root + QStringLiteral("/out")));
    }

    QTemporaryDir userFolder;
    PreferencesFileStorage prefs{userFolder.filePath(QStringLiteral("preferences.json"))};
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    InMemoryEditorFileSystem files;
    EditorProjectState state{files, history};
    EditorShellController shell{prefs, state};
    QTemporaryDir projectDir;
    QTemporaryDir outsideDir;
    QString root;
    QStringList events;
    // The callbacks capture the fixture and read root when they run, so it does not matter that
    // SetUp fills it after the opener is built.
    StudioIssueOpener opener{
        shell,
        {.openFileAtLine =
             [this](const QString& path, int line) {
                 // The root is cut off because the temporary folder differs on each run; what is
                 // left starts with a slash.
                 events << QStringLiteral("open %1:%2").arg(path.sliced(root.size())).arg(line);
             },
         .showCodeTab = [this] { events << QStringLiteral("code tab"); }}};
};

TEST_F(StudioIssueOpenerTest, OpensTheIssuesFileAtItsLineAndShowsTheCode)
{
    EXPECT_TRUE(opener.open(root, issueAt(QStringLiteral("pages/home.quorl"), 4)));
    EXPECT_EQ(shell.currentFile(), root + QStringLiteral("/pages/home.quorl"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("open /pages/home.quorl:5"),
                                   QStringLiteral("code tab")}));
}

TEST_F(StudioIssueOpenerTest, RefusesKeysLeadingOutAndDoesNothingWithoutARoot)
{
    EXPECT_FALSE(opener.open(std::nullopt, issueAt(QStringLiteral("pages/home.quorl"), 0)));
    // Three ways out of the root: climbing with "..", an absolute path, and a link inside the
    // project.
    for (const QString& key : {QStringLiteral("../../etc/passwd"), QStringLiteral("/etc/passwd"),
                               QStringLiteral("out/anything.quorl")}) {
        // Cleared for each key, so the count of one below belongs to this refusal alone.
        logLines.clear();
        EXPECT_FALSE(opener.open(root, issueAt(key, 0))) << key.toStdString();
        ASSERT_EQ(logLines.size(), 1) << key.toStdString();
        EXPECT_TRUE(logLines.front().contains(QStringLiteral("[Problems] Refused to open")))
            << key.toStdString();
    }
    // Checked after the loop, so it covers the call without a root and the three refused keys
    // together.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(shell.currentFile(), std::nullopt);
}

} // namespace
} // namespace quorl
