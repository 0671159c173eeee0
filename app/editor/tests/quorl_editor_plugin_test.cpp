/*
 * Checks the per-engine editor plugin: how it is created, how it installs its data loader, how it
 * behaves with no machine owner, and how the preview toolbar's links reach the window. Each test
 * enters an engine scope, and the plugin and the hooks it fills belong to whichever scope is
 * current. The clock is a fake one, so queued continuations run when a test flushes it.
 */
#include "editor/quorl_editor_plugin.h"

#include "editor/editor_builders.h"
#include "editor/editor_data_loader.h"
#include "editor/studio_preview_panel.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "preview/preview_panel_core.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Its answer is never read: the test compares only the pointer, to see whether the plugin left
// this loader in the slot.
class FixedLoader final : public QuorlDataLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString) override { co_return u"fixed"_qs; }
};

class QuorlEditorPluginTest : public ::testing::Test {
protected:
    void SetUp() override { initializeAppLogger({false, {}}); }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    // Members are destroyed in reverse order, so the scope is left before the engine goes, and the
    // engine before the fixture's clock.
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(QuorlEditorPluginTest, OneInstancePerEngineThatInstallsItsDataLoaderOnlyIntoAnEmptySlot)
{
    QuorlEditorPlugin& first = QuorlEditorPlugin::instance();
    EXPECT_EQ(&first, &QuorlEditorPlugin::instance());
    EXPECT_TRUE(std::dynamic_pointer_cast<EditorDataLoader>(QuorlRegister::hooks().dataLoader));
    EXPECT_FALSE(first.windowManager->canOpenWindows()) << "nothing opens windows until set";
    EXPECT_EQ(first.ownerLink(), nullptr);

    EngineContext other{{m_clock, {}}};
    EngineContext::Scope otherScope(other);
    auto fixed = std::make_shared<FixedLoader>();
    // The slot is filled before the second engine's plugin is first asked for, because creating
    // the plugin is what installs the default loader.
    QuorlRegister::hooks().dataLoader = fixed;
    QuorlEditorPlugin& second = QuorlEditorPlugin::instance();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(QuorlRegister::hooks().dataLoader, fixed);
}

TEST_F(QuorlEditorPluginTest, AWindowWithoutAnOwnerLinkLeavesAtOnceAndSaysSo)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    bool left = false;
    auto leaving = editor.leaveMachineOwner().then([&] { left = true; });
    std::optional<QString> described;
    auto describing = editor.describeOwner().then([&](QString text) { described = text; });
    m_clock->flush();
    EXPECT_TRUE(left);
    EXPECT_EQ(described, u"this window has no machine owner"_qs);
}

// The preview toolbar's "open in the browser" hands the served site's address to the window's
// opener of outside addresses.
TEST_F(QuorlEditorPluginTest, ThePreviewOpensTheSiteInTheBrowserThroughTheWindow)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    QStringList opened;
    editor.openExternalAddress = [&opened](QString address) { opened << address; };
    const EditorBuilderServices builders;
    // studioPreviewServices returns a factory, and the trailing call makes the services from it.
    const PreviewPanelServices services = studioPreviewServices(editor, builders)();
    ASSERT_TRUE(services.openUrl);
    services.openUrl(u"http://localhost:4000/_quorl_open?key=k&to=/"_qs);
    EXPECT_EQ(opened, QStringList{u"http://localhost:4000/_quorl_open?key=k&to=/"_qs});
}

} // namespace
} // namespace quorl
