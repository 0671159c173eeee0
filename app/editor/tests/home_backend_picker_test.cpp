// The home screen's back-end picker over the window's agent: nothing unless the agent is the
// router with two back-ends or more; a choice is logged, saved for the next start (the active one
// too) and switches the router.

#include "editor/home_backend_picker.h"

#include "editor/agent_backend_choice.h"
#include "fs/files.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/testing/fake_backend.h"

#include "toolkit/material/material.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::FakeBackend;
using tk::Finder;

// Runs the picker against the process-wide PluginManager, with HOME pointing at a temporary
// folder. A test registers its agent first, then mounts the view, makes choices by tapping, and
// reads the outcome back from the router, the saved file and the fakes' logs.
class HomeBackendPickerTest : public ::testing::Test {
protected:
    HomeBackendPickerTest()
        : m_oldHome(qgetenv("HOME"))
    {
        // The picker is built without a path, so its file is found through HOME; saved() looks in
        // the same folder. The old value was read in the initialiser list, before this line
        // replaces it.
        qputenv("HOME", m_home.path().toUtf8());
    }
    ~HomeBackendPickerTest() override
    {
        // The manager is a singleton that outlives the test, so an agent left in it would still be
        // there for the next one.
        for (const auto& plugin : m_registered)
            PluginManager::instance().unregisterPlugin(plugin.get());
        qputenv("HOME", m_oldHome);
    }

    // The window's agent: a router over these back-ends, "claude" active.
    std::shared_ptr<AgentBackendRouter> routerOver(const QStringList& ids)
    {
        AgentBackendRouter::Backends backends;
        for (const QString& id : ids) {
            auto backend = std::make_shared<FakeBackend>(id);
            // Kept in the order of `ids`, so a test finds a fake's log by index: here
            // m_backends[1] is "deepseek" for claude, deepseek, local.
            m_backends.push_back(backend);
            backends.emplace_back(id, backend);
        }
        // The result is dereferenced unchecked, so the ids passed in have to suit `create`; both
        // callers include the "claude" named as active.
        std::shared_ptr<AgentBackendRouter> router =
            *AgentBackendRouter::create(std::move(backends), u"claude"_qs);
        install(router);
        return router;
    }

    void install(std::shared_ptr<AgentInterface> agent)
    {
        // The copy comes before the move, and keeps the agent alive until it is unregistered by
        // raw pointer.
        m_registered.push_back(agent);
        PluginManager::instance().registerPlugin(std::move(agent));
    }

    void mount()
    {
        m_tester.pumpView(tk::make<tk::Navigator>(
            {.initialRoutes = {std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
                 .builder =
                     [](tk::BuildContext&, const tk::AnimationPtr&) {
                         return tk::make<tk::Material>({.child = tk::make<tk::Center>(
                                                            {.child = tk::make<HomeBackendPicker>(
                                                                 {})})});
                     },
                 .transitionDuration = Duration::fromMilliseconds(1)})}}));
        m_tester.pump();
    }

    void choose(const QString& id)
    {
        m_tester.tap(Finder::byKey(Value(u"picker-button"_qs)));
        // The entry's key is looked up only after this pump, which gives the menu 400 ms to open.
        m_tester.pump(Duration::fromMilliseconds(400));
        m_tester.tap(Finder::byKey(Value(u"picker-"_qs + id)));
        m_tester.pump(Duration::fromMilliseconds(400));
    }

    bool showsPicker() { return !m_tester.findAll(Finder::byKey(Value(u"picker-button"_qs))).empty(); }

    std::optional<QString> saved() const
    {
        // A new store for each call, so the answer comes from the disk and not from anything the
        // picker remembers.
        return AgentBackendStore(m_home.filePath(u".quorl/agent_backend"_qs)).read();
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    tk::ViewTester m_tester;
    std::vector<std::shared_ptr<FakeBackend>> m_backends;
    std::vector<std::shared_ptr<AgentInterface>> m_registered;
};

TEST_F(HomeBackendPickerTest, AChoiceIsLoggedSavedAndSwitchesTheRouterTheActiveOneSavedToo)
{
    const std::shared_ptr<AgentBackendRouter> router =
        routerOver({u"claude"_qs, u"deepseek"_qs, u"local"_qs});
    mount();
    ASSERT_TRUE(showsPicker());
    // The face shows a display name, not the id: "claude" reads as "Claude Code".
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Claude Code"_qs)).empty());

    choose(u"deepseek"_qs);
    EXPECT_EQ(router->backendId(), u"deepseek"_qs);
    EXPECT_EQ(saved(), u"deepseek"_qs);
    // The line goes to the back-end that was active when the person chose.
    EXPECT_EQ(m_backends[0]->uiLog, QStringList{u"ui: Home backend picker: claude → deepseek"_qs});
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"DeepSeek"_qs)).empty()) << "the face follows";

    // The active one again: logged and saved, and the router stays where it is.
    ASSERT_TRUE(writeTextFileAtomically(m_home.filePath(u".quorl/agent_backend"_qs), u"local"_qs));
    // With "local" in the file, finding "deepseek" afterwards proves a fresh write rather than a
    // leftover of the first choice.
    choose(u"deepseek"_qs);
    EXPECT_EQ(router->backendId(), u"deepseek"_qs);
    EXPECT_EQ(saved(), u"deepseek"_qs);
    // The second fake is active by now, so it gets this line, and only this one: the first choice
    // was logged before the switch.
    EXPECT_EQ(m_backends[1]->uiLog,
              QStringList{u"ui: Home backend picker: deepseek → deepseek"_qs});
}

TEST_F(HomeBackendPickerTest, NothingShowsWithoutARouterOfTwoBackEnds)
{
    routerOver({u"claude"_qs});
    mount();
    EXPECT_FALSE(showsPicker()) << "one back-end: nothing to choose";

    // Another view takes the first picker down before its agent leaves the manager.
    m_tester.pumpView(tk::make<tk::SizedBox>({}));
    // The exchange empties the list, so the destructor does not unregister these agents again,
    // while the temporary keeps them alive through the loop.
    for (const auto& plugin : std::exchange(m_registered, {}))
        PluginManager::instance().unregisterPlugin(plugin.get());
    install(std::make_shared<FakeBackend>(u"claude"_qs));
    mount();
    EXPECT_FALSE(showsPicker()) << "an agent that is not the router";
    // The picker is still in the tree but takes no room, so the layout around it has no gap.
    EXPECT_EQ(m_tester.renderBox(Finder::byType<HomeBackendPicker>())->size(), tk::Size::zero());
}

} // namespace
} // namespace quorl
