// The window's side of the studio's home and projects screens: which folders a studio screen may
// open, and the projects folder with its storage notice.

#include "editor/editor_projects_directory.h"
#include "editor/quorl_editor_plugin.h"

#include "ai_ui/shell/home_conversation_controller.h"
#include "common/app_logger.h"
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
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(StudioHomeServicesTest, StudioScreensOpenAbsoluteFoldersOnly)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    QStringList opened;
    editor.openFromProduct = [&](QString path) { opened << path; };
    for (const QString& path : {u""_qs, u"relative/folder"_qs, u"./x"_qs, u"C:"_qs})
        editor.openStudioProject(path);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u", ").toStdString();
    editor.openStudioProject(u"/home/me/a:b"_qs);
    EXPECT_EQ(opened, QStringList{u"/home/me/a:b"_qs});
}

TEST_F(StudioHomeServicesTest, TheProjectsFolderFollowsItsPreferenceAndTheStorageNotice)
{
    std::optional<QString> preference;
    std::optional<QString> picked;
    auto access = std::make_shared<StorageAccess>();
    EditorProjectsDirectory folder({
        .preference = [&] { return preference; },
        .storePreference = [&](const QString& chosen) { preference = chosen; },
        .pickFolder = [&]() -> Task<std::optional<QString>> { co_return picked; },
        .storageAccess = access,
    });
    EXPECT_TRUE(folder.folder().endsWith(u"/QuorlProjects"_qs)) << folder.folder().toStdString();
    int told = 0;
    Subscription listening = folder.addListener([&] { ++told; });

    folder.markUnavailable();
    EXPECT_TRUE(folder.unavailable());
    EXPECT_FALSE(access->granted());
    // A cancelled pick, and a blank one, change nothing.
    (void)folder.choose();
    picked = u"  "_qs;
    (void)folder.choose();
    m_clock->flush();
    EXPECT_TRUE(folder.unavailable());
    EXPECT_EQ(told, 1);

    picked = u"/data/projects"_qs;
    (void)folder.choose();
    m_clock->flush();
    EXPECT_EQ(preference, u"/data/projects");
    EXPECT_EQ(folder.folder(), u"/data/projects");
    EXPECT_FALSE(folder.unavailable());
    EXPECT_TRUE(access->granted());
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace quorl
