// The window's side of the studio's home and projects screens: which folders a studio screen may
// open, and the projects folder with its storage notice.

#include "editor/quorl_editor_plugin.h"

#include "ai_ui/shell/home_conversation_controller.h"
#include "common/app_logger.h"
#include "editor_core/projects_directory.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class StudioHomeServicesTest : public ::testing::Test {
protected:
    void SetUp() override { initializeAppLogger({false, {}}); }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    // Makes m_engine the current engine for the test, so QuorlEditorPlugin::instance() gives a
    // plugin belonging to this engine.
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(StudioHomeServicesTest, StudioScreensOpenAbsoluteFoldersOnly)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    QStringList opened;
    // Replaces the step that would open a project with one that records the path, so an empty list
    // means the path was refused before reaching it.
    editor.openFromProduct = [&](QString path) { opened << path; };
    // "C:" looks like a drive but names no absolute folder, so it is refused with the relative
    // paths.
    for (const QString& path : {u""_qs, u"relative/folder"_qs, u"./x"_qs, u"C:"_qs})
        editor.openStudioProject(path);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u", ").toStdString();
    // A colon inside an absolute path is allowed, so the refusal of "C:" cannot rest on the colon
    // alone.
    editor.openStudioProject(u"/home/me/a:b"_qs);
    EXPECT_EQ(opened, QStringList{u"/home/me/a:b"_qs});
}

TEST_F(StudioHomeServicesTest, TheProjectsFolderDefaultsToQuorlProjectsAndIsMadeOnce)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    const std::shared_ptr<ProjectsDirectory>& folder = editor.projectsDirectory();
    EXPECT_TRUE(folder->base().endsWith(u"/QuorlProjects"_qs)) << folder->base().toStdString();
    // The second call must return the same object, since screens that share the folder would
    // otherwise each hold their own.
    EXPECT_EQ(editor.projectsDirectory().get(), folder.get());
    EXPECT_TRUE(editor.storageAccess->granted());
}

} // namespace
} // namespace quorl
