/*
 * Checks the shell controller against an in-memory project and a preferences file in a temporary
 * folder. A listener counts notifications, and the tests compare that count with the controller's
 * values after each action. Between them they cover the open file with its text, the clearing of
 * both on a project switch, the studio mode held in the project state, and the problems height
 * held in the preferences.
 */
#include "editor/studio/editor_shell_controller.h"

#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "shell/key_value_storage.h"
#include "studio_test_support.h"

#include <QTemporaryDir>

#include <limits>

namespace quorl {
namespace {

using studio_test::EngineTest;
using studio_test::finish;

// The members depend on each other in declaration order: the preferences and history need
// userFolder, the state needs files and history, and the controller needs prefs and state.
class EditorShellControllerTest : public EngineTest {
protected:
    void SetUp() override
    {
        // Members are constructed before SetUp runs, so the controller already exists when the
        // storage is initialised and the listener is added.
        ASSERT_TRUE(prefs.init().has_value());
        listening = controller.addListener([this] { ++notifications; });
    }

    // Switches the project as the editor would, but without remembering it in the history. The
    // folder is created first so that the switch finds it.
    void open(const QString& folder)
    {
        files.putFolder(folder);
        ASSERT_TRUE(finish(*clock, state.setProjectRoot(folder, RememberProject::No)));
        clock->flush();
    }

    QTemporaryDir userFolder;
    PreferencesFileStorage prefs{userFolder.filePath(QStringLiteral("preferences.json"))};
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    InMemoryEditorFileSystem files;
    EditorProjectState state{files, history};
    EditorShellController controller{prefs, state};
    int notifications = 0;
    // Declared last, so it is destroyed before the controller it listens to and while the counter
    // still exists.
    Subscription listening;
};

TEST_F(EditorShellControllerTest, SettersNotifyOnlyWhenTheValueChanges)
{
    const QString home = QStringLiteral("/work/site/home.quorl");
    // The expected number is a running total, not the count of one step: opening gives 1, the
    // repeat stays at 1, the new text gives 2. Moving or adding a step shifts the totals after it.
    struct Step {
        const char* name;
        std::function<void()> apply;
        int notificationsAfter;
    };
    const Step steps[] = {
        {"a file opens", [&] { controller.setCurrentFile(home); }, 1},
        {"the same file again", [&] { controller.setCurrentFile(home); }, 1},
        {"its text arrives", [&] { controller.setFileContent(QStringLiteral("Text")); }, 2},
        {"the same text", [&] { controller.setFileContent(QStringLiteral("Text")); }, 2},
        {"the default text flag", [&] { controller.setCurrentFileIsText(true); }, 2},
        {"a binary file", [&] { controller.setCurrentFileIsText(false); }, 3},
        {"the file closes", [&] { controller.setCurrentFile(std::nullopt); }, 4},
        {"closed again", [&] { controller.setCurrentFile(std::nullopt); }, 4},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(notifications, step.notificationsAfter) << step.name;
    }
    // Closing the file leaves its text and text flag as they were. A change of project root does
    // reset them, as the next test shows.
    EXPECT_EQ(controller.fileContent(), QStringLiteral("Text"));
    EXPECT_FALSE(controller.currentFileIsText());
}

TEST_F(EditorShellControllerTest, ANewProjectRootClearsTheFileAndTheSameRootKeepsIt)
{
    open(QStringLiteral("/work/site"));
    controller.setCurrentFile(QStringLiteral("/work/site/home.quorl"));
    controller.setFileContent(QStringLiteral("Column"));
    controller.setCurrentFileIsText(false);
    // The setters above have notified already; from here the count covers the root switches alone.
    notifications = 0;

    open(QStringLiteral("/work/site"));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(controller.currentFile(), QStringLiteral("/work/site/home.quorl"));

    open(QStringLiteral("/work/other"));
    // File, text and flag are reset together under a single notification, so a listener is not
    // called once for each value.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(controller.currentFile(), std::nullopt);
    EXPECT_EQ(controller.fileContent(), QString());
    EXPECT_TRUE(controller.currentFileIsText());

    // With nothing open, a further switch has nothing to clear.
    open(QStringLiteral("/work/third"));
    EXPECT_EQ(notifications, 1);
}

TEST_F(EditorShellControllerTest, DisposedControllerNoLongerFollowsTheRoot)
{
    open(QStringLiteral("/work/site"));
    controller.setCurrentFile(QStringLiteral("/work/site/home.quorl"));
    controller.dispose();
    open(QStringLiteral("/work/other"));
    // The getters still answer after dispose, with the last values set, because the root change no
    // longer reaches the controller.
    EXPECT_EQ(controller.currentFile(), QStringLiteral("/work/site/home.quorl"));
}

TEST_F(EditorShellControllerTest, ModeIsKeptInTheProjectStateAndStartsInDeveloperMode)
{
    open(QStringLiteral("/work/site"));
    EXPECT_EQ(controller.studioMode(), EditorShellController::kDeveloperMode);

    controller.setStudioMode(QStringLiteral("designer"));
    // The setter takes "designer" and "developer", while the project state stores "design" and
    // "dev". The first open had no file to clear, so the count of 1 comes from the mode alone.
    EXPECT_EQ(state.view().editorMode, QStringLiteral("design"));
    EXPECT_EQ(notifications, 1);
    controller.setStudioMode(QStringLiteral("designer"));
    // The stored short form is not accepted as input: "design" counts as an unknown mode, just
    // like the empty string.
    controller.setStudioMode(QStringLiteral("design"));
    controller.setStudioMode(QString());
    EXPECT_EQ(notifications, 1) << "repeats and unknown modes change nothing";

    controller.setStudioMode(QStringLiteral("developer"));
    EXPECT_EQ(state.view().editorMode, QStringLiteral("dev"));
    EXPECT_EQ(notifications, 2);

    // The choice reaches state.json, so a restart opens in the same mode.
    controller.setStudioMode(QStringLiteral("designer"));
    finish(*clock, state.saveNow());
    // A second state over the same file system stands for the restart; it shares no memory of the
    // mode with the first, so the value has to come from what was saved.
    EditorProjectState reopened{files, history};
    ASSERT_TRUE(
        finish(*clock, reopened.setProjectRoot(QStringLiteral("/work/site"), RememberProject::No)));
    EditorShellController afterRestart{prefs, reopened};
    EXPECT_EQ(afterRestart.studioMode(), EditorShellController::kDesignerMode);
}

TEST_F(EditorShellControllerTest, ProblemsHeightStartsAt200AndIgnoresBadValues)
{
    EXPECT_EQ(controller.problemsHeight(), 200);
    controller.setProblemsHeight(320);
    EXPECT_EQ(controller.problemsHeight(), 320);
    controller.setProblemsHeight(-5);
    // NaN compares false with every number, so a check such as "height < 0" alone would let it
    // through.
    controller.setProblemsHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(controller.problemsHeight(), 320);
    // Writing the key directly goes round the setter's check. The getter has to cope with text
    // that is no number, and it returns 200 again instead of the 320 set before.
    prefs.setString(EditorShellController::kProblemsHeightKey, QStringLiteral("tall"));
    EXPECT_EQ(controller.problemsHeight(), 200);
}

} // namespace
} // namespace quorl
