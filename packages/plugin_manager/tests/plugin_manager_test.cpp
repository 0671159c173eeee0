/*
 * Checks how the plug-in manager starts its plug-ins, adds their builders and answers lookups, and
 * how followers of the preview guest's account are notified. The test plug-ins write their names
 * into one shared list when they initialise, while the console printer is redirected into another,
 * where failure reports and startup marks arrive together. Most expectations compare these two
 * lists with what is left in the registry. Initialisation is a task, so the fixture flushes a fake
 * clock to bring it to its end.
 */
#include "plugin_manager/plugin_manager.h"

#include "plugin_manager/testing/fake_backend.h"
#include "plugin_manager/console_lines.h"
#include "plugin_manager/preview_guest.h"
#include "plugin_manager/startup_trace.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::FakeBackend;

// A plug-in that records its initialisation and may fail it.
class RecordingPlugin : public PluginManagerInterface {
public:
    // The list belongs to the caller and is shared by several plug-ins, so it must outlive them;
    // its order is the order of initialisation.
    RecordingPlugin(std::vector<QString>* log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {}
    Task<Result<void>> initialize() override
    {
        // Recorded before anything can go wrong, so a plug-in that fails still counts as visited.
        m_log->push_back(m_name);
        if (onInitialize)
            onInitialize();
        // There are two ways to fail, a returned error and a thrown exception, and the manager has
        // to cope with both. If both are set, the returned error wins.
        if (failWith)
            co_return tl::unexpected<Error>(*failWith);
        if (throwWith)
            throw std::runtime_error(throwWith->toStdString());
        co_return Result<void>();
    }
    std::optional<Error> failWith;
    std::optional<QString> throwWith;
    std::function<void()> onInitialize;

private:
    std::vector<QString>* m_log;
    QString m_name;
};

class InfoPlugin final : public RecordingPlugin, public InfoInterface {
public:
    using RecordingPlugin::RecordingPlugin;
    std::optional<SystemInfo> systemInfo() const override { return facts; }
    // Empty until a test fills it, which stands for facts that have not been gathered yet.
    std::optional<SystemInfo> facts;
};

class PanelsPlugin final : public RecordingPlugin, public QuorlInterface {
public:
    using RecordingPlugin::RecordingPlugin;
    Result<void> registerQuorlBuilders() override
    {
        // Counted before the failure check, so a failed call is included.
        ++builderCalls;
        if (failBuilders)
            return fail(QStringLiteral("builders"), QStringLiteral("duplicate PanelLayout"));
        return {};
    }
    int builderCalls = 0;
    bool failBuilders = false;
};

// A second type with builders that always succeed. It needs its own class because the console
// lines name the plug-in by its class.
class EditorPlugin final : public RecordingPlugin, public QuorlInterface {
public:
    using RecordingPlugin::RecordingPlugin;
    Result<void> registerQuorlBuilders() override { return {}; }
};

class PluginManagerTest : public ::testing::Test {
protected:
    PluginManagerTest()
    {
        ConsoleLines::setPrinter([this](const QString& line) { lines.push_back(line); });
        // Turning tracing on prints a t0 line at once; clearing the list afterwards lets each test
        // start from an empty console.
        StartupTrace::begin(true);
        lines.clear();
    }

    // Runs initializeAll to its end on the fake clock.
    void initializeAll()
    {
        bool finished = false;
        auto task = manager.initializeAll().then([&] { finished = true; });
        clock->flush();
        ASSERT_TRUE(finished);
    }

    // Picks the labels out of the startup marks and ignores other console lines. The label starts
    // three characters after the bracket that closes the delta: "[startup] +    7 ms  (    7)
    // plugin InfoPlugin" gives "plugin InfoPlugin".
    std::vector<QString> marks() const
    {
        std::vector<QString> labels;
        for (const QString& line : lines) {
            if (line.startsWith(u"[startup] +"))
                labels.push_back(line.mid(line.indexOf(u")  ") + 3));
        }
        return labels;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    // Fetched after the scope has been entered; keep it below `scope`.
    PluginManager& manager = PluginManager::instance();
    std::vector<QString> initialized;
    std::vector<QString> lines;
};

TEST_F(PluginManagerTest, AnEmptyRegistryDoesNothing)
{
    initializeAll();
    manager.registerQuorlBuilders();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(manager.getFirst<InfoInterface>(), nullptr);
    EXPECT_TRUE(manager.getAllType<QuorlInterface>().empty());
}

TEST_F(PluginManagerTest, PluginsInitialiseInOrderAndFailingOnesAreUnregistered)
{
    auto info = std::make_shared<InfoPlugin>(&initialized, u"info"_qs);
    auto media = std::make_shared<RecordingPlugin>(&initialized, u"media"_qs);
    auto panels = std::make_shared<PanelsPlugin>(&initialized, u"panels"_qs);
    auto editor = std::make_shared<EditorPlugin>(&initialized, u"editor"_qs);
    // One plug-in fails by a returned error and the next by an exception, with a healthy one on
    // either side, so the test also shows that the loop carries on after each kind of failure.
    media->failWith = Error(u"EngineFailure"_qs, u"no decoder"_qs);
    panels->throwWith = u"panel layout missing"_qs;
    for (const auto& plugin : std::vector<PluginRegistry::PluginRef>{info, media, panels, editor})
        manager.registerPlugin(plugin);

    initializeAll();
    EXPECT_EQ(initialized,
              (std::vector<QString>{u"info"_qs, u"media"_qs, u"panels"_qs, u"editor"_qs}));
    EXPECT_EQ(marks(), (std::vector<QString>{u"plugin InfoPlugin"_qs, u"plugin EditorPlugin"_qs}));
    // Two marks and the three reports compared below make five; the remaining line is counted but
    // not compared. A returned error also prints its kind.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], u"[plugin_manager] initialize failed for RecordingPlugin - unregistering: "
                        u"no decoder"_qs);
    EXPECT_EQ(lines[2], u"[plugin_manager]   kind: EngineFailure"_qs);
    EXPECT_EQ(lines[3], u"[plugin_manager] initialize failed for PanelsPlugin - unregistering: "
                        u"panel layout missing"_qs);
    EXPECT_EQ(manager.getAll().size(), 2u);
    // Two plug-ins with builders were registered; the editor is the one left.
    EXPECT_EQ(manager.getAllType<QuorlInterface>().size(), 1u)
        << "a plug-in removed by a failed start is gone for good";
}

TEST_F(PluginManagerTest, APluginRemovedDuringTheLoopIsStillVisitedOnce)
{
    auto first = std::make_shared<RecordingPlugin>(&initialized, u"first"_qs);
    auto second = std::make_shared<RecordingPlugin>(&initialized, u"second"_qs);
    // The first plug-in removes the second from inside its own initialisation. The second must
    // still be visited, so the loop cannot simply follow the live registry. The local pointer
    // keeps the object alive either way.
    first->onInitialize = [&] { manager.unregisterPlugin(second.get()); };
    manager.registerPlugin(first);
    manager.registerPlugin(second);
    initializeAll();
    EXPECT_EQ(initialized, (std::vector<QString>{u"first"_qs, u"second"_qs}));
    EXPECT_EQ(manager.getAll().size(), 1u);
}

TEST_F(PluginManagerTest, BuildersAreAddedInOrderAndAFailureKeepsThePlugin)
{
    auto panels = std::make_shared<PanelsPlugin>(&initialized, u"panels"_qs);
    auto editor = std::make_shared<EditorPlugin>(&initialized, u"editor"_qs);
    panels->failBuilders = true;
    // Has no builders, so it must neither be asked for them nor leave a mark.
    manager.registerPlugin(std::make_shared<RecordingPlugin>(&initialized, u"plain"_qs));
    manager.registerPlugin(panels);
    manager.registerPlugin(editor);
    manager.registerQuorlBuilders();
    EXPECT_EQ(panels->builderCalls, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"[plugin_manager] registerQuorlBuilders failed for PanelsPlugin: "
                        u"duplicate PanelLayout"_qs);
    EXPECT_EQ(marks(), std::vector<QString>{u"builders EditorPlugin"_qs});
    // Both are still registered, unlike after a failed initialisation, which removes the plug-in.
    EXPECT_EQ(manager.getAllType<QuorlInterface>().size(), 2u);
}

TEST_F(PluginManagerTest, TheGuestSkipsTheAgentBackEnds)
{
    auto claude = std::make_shared<FakeBackend>(u"claude"_qs);
    auto info = std::make_shared<InfoPlugin>(&initialized, u"info"_qs);
    manager.registerPlugin(claude);
    manager.registerPlugin(info);
    // Must come before initialisation, as that is when the back-ends are skipped.
    markPreviewGuest();
    initializeAll();
    EXPECT_EQ(claude->initializeCalls, 0);
    EXPECT_EQ(initialized, std::vector<QString>{u"info"_qs});
    EXPECT_EQ(manager.getFirst<AgentInterface>(), claude) << "the back-ends stay registered";
}

TEST_F(PluginManagerTest, SystemFactsComeFromTheInfoPluginOnceGathered)
{
    EXPECT_FALSE(manager.getInfo());
    auto info = std::make_shared<InfoPlugin>(&initialized, u"info"_qs);
    manager.registerPlugin(info);
    EXPECT_FALSE(manager.getInfo()) << "asked before the facts were gathered";
    // Set after registration and after an empty answer, so the manager has to ask the plug-in
    // again and must not keep the earlier result.
    info->facts = SystemInfo{u"id"_qs, u"Linux"_qs, u"12"_qs, u"Debian"_qs, u"—"_qs};
    ASSERT_TRUE(manager.getInfo());
    EXPECT_EQ(manager.getInfo()->osName, u"Linux"_qs);
}

TEST(PreviewGuest, FollowersHearTheAccountKey)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    EXPECT_FALSE(isPreviewGuest());
    std::vector<std::optional<QString>> first;
    std::vector<std::optional<QString>> second;
    followPreviewGuestAccount([&](const std::optional<QString>& key) {
        first.push_back(key);
        // The condition adds the second follower once, during the first notification, and not
        // again on the next key.
        if (first.size() == 1)
            followPreviewGuestAccount(
                [&](const std::optional<QString>& k) { second.push_back(k); });
    });
    EXPECT_TRUE(first.empty()) << "nobody hears anything before the first key";
    // An absent account is a value of its own here: it is delivered to followers, whereas before
    // this call they heard nothing.
    setPreviewGuestAccount(std::nullopt);
    EXPECT_EQ(first, std::vector<std::optional<QString>>{std::nullopt});
    EXPECT_EQ(second, std::vector<std::optional<QString>>{std::nullopt})
        << "a follower added during a notification hears the stored key at once, not twice";
    setPreviewGuestAccount(u"key-1"_qs);
    EXPECT_EQ(second.back(), u"key-1"_qs);
    // One entry for the absent account and one for "key-1".
    EXPECT_EQ(first.size(), 2u);
}

} // namespace
} // namespace quorl
