/*
 * Checks the router that presents several agent back-ends as a single one: how it is installed
 * into the plug-in manager, how its streams behave across a switch, and which calls reach one
 * back-end or all of them. The fixture makes an engine on a fake clock and hands out fake
 * back-ends whose fields and controllers a test sets directly. Tests that count events or await
 * tasks act first, then call clock->flush(), then check, so an expected count covers what was
 * pending as well. GoogleTest builds the fixture anew for each test, so call counters and
 * registrations start from nothing.
 */
#include "plugin_manager/agent_backend_router.h"

#include "plugin_manager/testing/fake_backend.h"
#include "plugin_manager/console_lines.h"
#include "plugin_manager/plugin_manager.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::FakeBackend;

// A plug-in that is not an agent back-end, so installation has to leave it registered.
class OtherPlugin final : public PluginManagerInterface {};

// Message ids are the prefix and a position counted from 0: conversation("d", 4) holds d0 to d3,
// so both the length and the last id tell which list arrived.
AgentMessageList conversation(const QString& prefix, int count)
{
    AgentMessageList list;
    for (int i = 0; i < count; ++i)
        list = list.pushBack(
            AgentChatMessage(prefix + QString::number(i), AgentMessageRole::agent, prefix));
    return list;
}

class RouterTest : public ::testing::Test {
protected:
    // The body runs after the members are initialised, so the engine scope is already in place
    // when the printer is set. The printer drops every line it is given.
    RouterTest()
    {
        ConsoleLines::setPrinter([](const QString&) {});
    }

    // The first back-end is the active one. Dereferencing the result without a check relies on the
    // active id being in the list, which holds here because it is taken from a itself.
    std::shared_ptr<AgentBackendRouter> routerOf(std::shared_ptr<FakeBackend> a,
                                                 std::shared_ptr<FakeBackend> b)
    {
        return *AgentBackendRouter::create({{a->backendId(), a}, {b->backendId(), b}},
                                           a->backendId());
    }

    // The order of these members matters, since they are initialised as declared: the engine takes
    // the clock, the scope makes that engine current, and only then is PluginManager::instance()
    // looked up. With manager above scope, the lookup would happen before this test's engine is
    // current.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    PluginManager& manager = PluginManager::instance();
    std::shared_ptr<FakeBackend> claude = std::make_shared<FakeBackend>(u"claude"_qs);
    std::shared_ptr<FakeBackend> deepseek = std::make_shared<FakeBackend>(u"deepseek"_qs);
    // The true flag makes this back-end dormant: installation leaves it out of the router's ids.
    std::shared_ptr<FakeBackend> local = std::make_shared<FakeBackend>(u"local"_qs, true);
};

TEST_F(RouterTest, InstallationReplacesTheBackEndsWithTheRouter)
{
    const auto other = std::make_shared<OtherPlugin>();
    manager.registerPlugin(claude);
    manager.registerPlugin(other);
    manager.registerPlugin(deepseek);
    manager.registerPlugin(local);
    std::shared_ptr<AgentBackendRouter> router = installAgentRouter(manager);
    ASSERT_TRUE(router);
    EXPECT_EQ(router->backendIds(), (QStringList{u"claude"_qs, u"deepseek"_qs}));
    EXPECT_EQ(router->backendId(), u"claude"_qs);
    const auto all = manager.getAll();
    // Four plug-ins were registered and two remain. Claude and deepseek are now reached through
    // the router, while the dormant local is gone from the manager without being listed by the
    // router.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], other);
    EXPECT_EQ(all[1], router) << "the router goes to the end";
    EXPECT_EQ(manager.getFirst<AgentInterface>(), router);
    EXPECT_FALSE(installAgentRouter(manager)) << "a router is not routed again";
}

TEST_F(RouterTest, InstallationTables)
{
    const struct {
        const char* name;
        std::vector<std::shared_ptr<FakeBackend>> registered;
        bool router;
        // Compared only when a router is expected.
        QStringList ids;
        // How many plug-ins the manager holds afterwards. In the first case the dormant back-end
        // is removed and the other stays, giving 1; in the last case both back-ends are replaced
        // and the 1 is the router itself.
        std::size_t left;
    } cases[] = {
        {"one back-end and a dormant one",
         {std::make_shared<FakeBackend>(u"claude"_qs),
          std::make_shared<FakeBackend>(u"local"_qs, true)},
         false,
         {},
         1},
        {"no back-ends", {}, false, {}, 0},
        {"two back-ends with one id",
         {std::make_shared<FakeBackend>(u"claude"_qs), std::make_shared<FakeBackend>(u"claude"_qs)},
         true,
         {u"claude"_qs},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine, and with it a manager without the plug-ins of the fixture
        // or of earlier cases; otherwise the counts in left would add up from case to case.
        EngineContext fresh;
        EngineContext::Scope freshScope(fresh);
        PluginManager& m = PluginManager::instance();
        for (const auto& backend : c.registered)
            m.registerPlugin(backend);
        std::shared_ptr<AgentBackendRouter> router = installAgentRouter(m);
        EXPECT_EQ(bool(router), c.router);
        if (router) {
            EXPECT_EQ(router->backendIds(), c.ids);
            EXPECT_EQ(router->backends().front().second, c.registered.back())
                << "the later one with an id wins";
        }
        EXPECT_EQ(m.getAll().size(), c.left);
        // The check for an empty list keeps front() from being called on an empty vector in the
        // case without back-ends.
        if (!c.router && !c.registered.empty()) {
            EXPECT_EQ(m.getFirst<AgentInterface>(), c.registered.front());
        }
    }
}

TEST_F(RouterTest, AnUnknownIdChangesNothing)
{
    EXPECT_EQ(AgentBackendRouter::create({{u"claude"_qs, claude}}, u"gpt"_qs).error().message,
              u"Unknown active backend id: gpt"_qs);
    auto router = routerOf(claude, deepseek);
    int events = 0;
    Subscription s = router->messagesStream().listen([&](const auto&) { ++events; });
    Result<void> refused = router->setBackend(u"gpt"_qs);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, u"Unknown backend id: gpt"_qs);
    EXPECT_TRUE(router->setBackend(u"claude"_qs)) << "the active id";
    // Without the flush, a count of 0 could just mean that an event is still waiting to be
    // delivered.
    clock->flush();
    EXPECT_EQ(events, 0) << "neither emits anything";
    EXPECT_EQ(router->backendId(), u"claude"_qs);
}

TEST_F(RouterTest, StreamsFollowTheActiveBackEndAcrossSwitches)
{
    auto router = routerOf(claude, deepseek);
    std::vector<AgentMessageList> received;
    Subscription s = router->messagesStream().listen(
        [&](const AgentMessageList& list) { received.push_back(list); });
    claude->publish(conversation(u"c"_qs, 2));
    clock->flush();
    ASSERT_EQ(received.size(), 1u);

    const AgentMessageList three = conversation(u"d"_qs, 3);
    // Set directly rather than published, so deepseek itself emits nothing and the three-message
    // list can only reach the listener through the switch.
    deepseek->messageList = three;
    ASSERT_TRUE(router->setBackend(u"deepseek"_qs));
    // Published after the switch by the back-end left behind. Were it still heard, there would be
    // a fourth event, with five messages.
    claude->publish(conversation(u"c"_qs, 5));
    deepseek->publish(conversation(u"d"_qs, 4));
    clock->flush();
    ASSERT_EQ(received.size(), 3u) << "the old back-end is no longer heard";
    EXPECT_EQ(received[1].size(), 3u) << "the switch pushes the new back-end's whole list";
    EXPECT_TRUE(received[1].sharesRootWith(three)) << "handed on, not copied";
    EXPECT_EQ(received[2].size(), 4u);
    EXPECT_EQ(received[2].back().id, u"d3"_qs);
    EXPECT_EQ(router->messages().size(), 4u);
}

TEST_F(RouterTest, ASwitchPushesTheNewBackEndsState)
{
    auto router = routerOf(claude, deepseek);
    std::vector<AgentLimitsSnapshot> limits;
    int billing = 0;
    int sessions = 0;
    int slashCommands = 0;
    int logs = 0;
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(
        router->limitsStream().listen([&](const AgentLimitsSnapshot& l) { limits.push_back(l); }));
    subscriptions.push_back(router->billingStream().listen([&](const auto&) { ++billing; }));
    subscriptions.push_back(router->sessionsStream().listen([&](const auto&) { ++sessions; }));
    subscriptions.push_back(
        router->availableSlashCommandsStream().listen([&](const auto&) { ++slashCommands; }));
    subscriptions.push_back(router->logStream().listen([&](const auto&) { ++logs; }));

    ASSERT_TRUE(router->setBackend(u"deepseek"_qs));
    clock->flush();
    // Deepseek has no limits, yet one event is expected: if the switch sent nothing, a listener
    // would go on holding the numbers of the previous back-end.
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0], AgentLimitsSnapshot::empty()) << "none: the empty snapshot";
    EXPECT_EQ(billing, 0) << "no billing snapshot: nothing";
    EXPECT_EQ(sessions, 1);
    EXPECT_EQ(slashCommands, 1);
    EXPECT_EQ(logs, 0);

    // Both are set while claude is inactive and without any stream event, so the next switch has
    // to read them from the back-end. Billing then goes from 0 events to 1, and the last limits
    // show 2 turns.
    claude->billing = AgentBillingSnapshot{5.0, std::nullopt};
    claude->limits = AgentLimitsSnapshot{0.0, 2, 10, 5, {}, 10, {}};
    ASSERT_TRUE(router->setBackend(u"claude"_qs));
    clock->flush();
    EXPECT_EQ(billing, 1);
    EXPECT_EQ(limits.back().turns, 2);

    // After switching back, claude's own events pass through again: turns go from 2 to 3, and the
    // log count leaves 0 for the first time, as neither switch produced a log event.
    claude->limitsController.add(AgentLimitsSnapshot{0.0, 3, 10, 5, {}, 10, {}});
    claude->logController.add(AgentLogEntry(AgentLogLevel::info, u"ui"_qs, u"x"_qs));
    clock->flush();
    EXPECT_EQ(limits.back().turns, 3);
    EXPECT_EQ(logs, 1);
}

TEST_F(RouterTest, PermissionModeStreamStaysWithTheBackEndItCameFrom)
{
    auto router = routerOf(claude, deepseek);
    std::vector<QString> modes;
    // Subscribed while claude is active. Unlike the message stream, this one is not moved by a
    // switch: it goes on delivering claude's modes and none of deepseek's.
    Subscription s =
        router->permissionModeStream().listen([&](const QString& mode) { modes.push_back(mode); });
    ASSERT_TRUE(router->setBackend(u"deepseek"_qs));
    claude->permissionModeController.add(u"acceptEdits"_qs);
    deepseek->permissionModeController.add(u"plan"_qs);
    clock->flush();
    EXPECT_EQ(modes, std::vector<QString>{u"acceptEdits"_qs});
}

TEST_F(RouterTest, ProvidersReachEveryBackEndButSettingsOnlyTheActiveOne)
{
    auto router = routerOf(claude, deepseek);
    // The invoker goes to both back-ends, so the inactive one already has it if it becomes active
    // later.
    router->setToolInvoker([](QString, Value) -> Task<AgentToolInvocationResult> {
        co_return AgentToolInvocationResult{};
    });
    EXPECT_TRUE(claude->hasToolInvoker);
    EXPECT_TRUE(deepseek->hasToolInvoker);
    router->setSelectedModel(u"opus"_qs);
    EXPECT_EQ(claude->model, u"opus"_qs);
    EXPECT_EQ(deepseek->model, u"default"_qs);
    EXPECT_EQ(router->setupDocsUrl(), u"https://docs/claude"_qs);

    bool sent = false;
    auto sending = router->sendMessage(u"hello"_qs, std::nullopt).then([&](Result<void> r) {
        sent = bool(r);
    });
    clock->flush();
    EXPECT_TRUE(sent);
    EXPECT_EQ(claude->sent, QStringList{u"hello"_qs});
    EXPECT_TRUE(deepseek->sent.isEmpty());
    EXPECT_TRUE(router->showProjectConsent({u"pc_1"_qs, u"open"_qs, u"/p"_qs, {}, {}, {}}));
}

TEST_F(RouterTest, InitialiseRunsEveryBackEndInOrderAndStopsAtAFailure)
{
    // Both fakes write their id into this one list as they are initialised, which makes the order
    // across back-ends visible.
    std::vector<QString> order;
    claude->order = &order;
    deepseek->order = &order;
    manager.registerPlugin(claude);
    manager.registerPlugin(deepseek);
    std::shared_ptr<AgentBackendRouter> router = installAgentRouter(manager);
    std::optional<Result<void>> result;
    auto first = router->initialize().then([&](Result<void> r) { result = r; });
    clock->flush();
    EXPECT_TRUE(result && *result);
    EXPECT_EQ(order, (std::vector<QString>{u"claude"_qs, u"deepseek"_qs}));

    // Set after the first, successful run, which left two entries. The second run adds claude
    // before it fails, making 3; had deepseek been reached as well, there would be 4.
    claude->initializeFailure = Error(u"EngineFailure"_qs, u"claude is not installed"_qs);
    bool finished = false;
    auto all = manager.initializeAll().then([&] { finished = true; });
    clock->flush();
    ASSERT_TRUE(finished);
    EXPECT_EQ(order.size(), 3u) << "the failure stops the rest";
    // Installation had already taken the single back-ends out of the manager, so once the router
    // is gone no agent is left to find.
    EXPECT_FALSE(manager.getFirst<AgentInterface>())
        << "a failing router is unregistered like any plug-in";
}

TEST_F(RouterTest, DisposeStopsEveryBackEndAndEndsTheStreams)
{
    auto router = routerOf(claude, deepseek);
    bool ended = false;
    Subscription s = router->messagesStream().listen([](const auto&) {}, {}, [&] { ended = true; });
    bool disposed = false;
    auto disposing = router->dispose().then([&](Result<void> r) { disposed = bool(r); });
    clock->flush();
    // True only if the result is a success, not merely because the task finished.
    EXPECT_TRUE(disposed);
    EXPECT_EQ(claude->disposeCalls, 1);
    // Deepseek was never active, but disposal has to reach it all the same.
    EXPECT_EQ(deepseek->disposeCalls, 1);
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace quorl
