/*
 * Checks which handler gets a header action and what the studio's own handler then does with it.
 * The optional routes are asked in turn, the git window before the project windows, with the
 * header and the hook after them; the one that takes the action ends the search, and the result
 * tells whether anyone did. The second half runs the action handler on a real shell, whose
 * preferences and project history lie in a temporary folder, and collects its toasts.
 */
#include "editor/studio/studio_header_actions.h"

#include "editor/studio/editor_shell_controller.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "shell/key_value_storage.h"
#include "studio_test_support.h"

#include <QStringList>
#include <QTemporaryDir>

namespace quorl {
namespace {

using studio_test::EngineTest;

TEST(StudioHeaderRoutesTest, GitFirstThenTheHeaderThenTheHook)
{
    QStringList heard;
    const auto git = [&](const QString& action) {
        if (!action.startsWith(QStringLiteral("git:")))
            return false;
        heard << QStringLiteral("git ") + action;
        return true;
    };
    // This handler returns nothing, so the router itself has to know which actions are the
    // header's: "studio:unknown" must not reach it.
    const auto header = [&](const QString& action) { heard << QStringLiteral("header ") + action; };
    const auto hook = [&](const QString& action) {
        if (!action.startsWith(QStringLiteral("ai:")))
            return false;
        heard << QStringLiteral("hook ") + action;
        return true;
    };
    const auto windows = [&](const QString& action) {
        if (action != QStringLiteral("studio:history"))
            return false;
        heard << QStringLiteral("window ") + action;
        return true;
    };
    // The other three sets differ from this one in a single member, so a different result for the
    // same action is due to that member.
    const StudioHeaderRoutes all{
        .gitWindowActions = git, .projectWindowActions = {}, .headerAction = header, .studioActionHook = hook};
    const StudioHeaderRoutes withoutHook{.gitWindowActions = git, .projectWindowActions = {}, .headerAction = header, .studioActionHook = {}};
    const StudioHeaderRoutes withoutGit{.gitWindowActions = {}, .projectWindowActions = {}, .headerAction = header, .studioActionHook = hook};
    const StudioHeaderRoutes withWindows{
        .gitWindowActions = git, .projectWindowActions = windows, .headerAction = header, .studioActionHook = hook};
    struct Case {
        const char* action;
        const StudioHeaderRoutes* routes;
        bool taken;
        const char* heard;
    };
    // What was heard is joined into one text, so an action that reached two handlers would show as
    // two entries and fail. An empty text with taken false means that nobody was called.
    const Case cases[] = {
        {"git:commit", &all, true, "git git:commit"},
        {"mode:designer", &all, true, "header mode:designer"},
        {"studio:history", &all, true, "header studio:history"},
        {"ai:newChat", &all, true, "hook ai:newChat"},
        {"ai:newChat", &withoutHook, false, ""},
        {"studio:unknown", &all, false, ""},
        {"git:commit", &withoutGit, false, ""},
        {"mode:designer", &withoutGit, true, "header mode:designer"},
        // The project windows come before the header router's toast, and only for their own.
        {"studio:history", &withWindows, true, "window studio:history"},
        {"studio:skills", &withWindows, true, "header studio:skills"},
        {"git:commit", &withWindows, true, "git git:commit"},
    };
    for (const Case& c : cases) {
        heard.clear();
        EXPECT_EQ(routeStudioHeaderAction(QString::fromUtf8(c.action), *c.routes), c.taken)
            << c.action;
        EXPECT_EQ(heard.join(u';'), QString::fromUtf8(c.heard)) << c.action;
    }

    // The mode strip takes only its modes: the header's windows, which the strip's handler hears
    // too, are the header's to open (a toast from the strip said they were missing).
    heard.clear();
    EXPECT_TRUE(routeStudioModeStripAction(QStringLiteral("mode:developer"), header));
    EXPECT_FALSE(routeStudioModeStripAction(QStringLiteral("git:commit"), header));
    EXPECT_FALSE(routeStudioModeStripAction(QStringLiteral("studio:history"), header));
    EXPECT_FALSE(routeStudioModeStripAction(QStringLiteral("studio:skills"), header));
    // One entry for four calls: a refused action returns false without the header having been
    // called.
    EXPECT_EQ(heard, QStringList{QStringLiteral("header mode:developer")});
}

// The order of the members matters: the folder gives the two file paths, the state needs the file
// system and the history, the shell needs the preferences and the state, and the handler needs the
// shell and the toast list. The shell therefore receives the preferences before SetUp has
// initialised them.
class StudioHeaderActionHandlerTest : public EngineTest {
protected:
    void SetUp() override { ASSERT_TRUE(prefs.init().has_value()); }

    QTemporaryDir userFolder;
    PreferencesFileStorage prefs{userFolder.filePath(QStringLiteral("preferences.json"))};
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    InMemoryEditorFileSystem files;
    EditorProjectState state{files, history};
    EditorShellController shell{prefs, state};
    QStringList toasts;
    StudioHeaderActionHandler handler{shell, [this](const QString& text) { toasts << text; }};
};

TEST_F(StudioHeaderActionHandlerTest, ModesSwitchTheShellAndMissingWindowsAreNamed)
{
    // Going to designer and then to developer proves a real switch whichever mode the shell starts
    // in.
    handler(QStringLiteral("mode:designer"));
    EXPECT_EQ(shell.studioMode(), EditorShellController::kDesignerMode);
    handler(QStringLiteral("mode:developer"));
    EXPECT_EQ(shell.studioMode(), EditorShellController::kDeveloperMode);
    EXPECT_TRUE(toasts.isEmpty());

    handler(QStringLiteral("studio:skills"));
    handler(QStringLiteral("studio:history"));
    EXPECT_EQ(toasts,
              (QStringList{QStringLiteral("Skills and plug-ins is not part of this build yet."),
                           QStringLiteral("Version history is not part of this build yet.")}));
}

} // namespace
} // namespace quorl
