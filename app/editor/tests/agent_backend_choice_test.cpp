/*
 * Tests how the starting agent backend is chosen from a saved id and from whether the CLI is
 * found. The fixture supplies a router over two fake backends, a store on a file in a temporary
 * folder and a CLI probe with a fixed answer. The tests compare the returned "changed" flag with
 * the router's active backend and look into the file itself.
 */
#include "editor/agent_backend_choice.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/console_lines.h"
#include "plugin_manager/testing/fake_backend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using quorl::testing::FakeBackend;

class AgentBackendChoiceTest : public ::testing::Test {
protected:
    AgentBackendChoiceTest()
    {
        // A printer that does nothing keeps console lines out of the test output.
        ConsoleLines::setPrinter([](const QString&) {});
    }

    // "claude" is active at the start, so a result of true in these tests means a switch to
    // "deepseek".
    std::shared_ptr<AgentBackendRouter> claudeAndDeepSeek()
    {
        auto claude = std::make_shared<FakeBackend>(u"claude"_qs);
        auto deepseek = std::make_shared<FakeBackend>(u"deepseek"_qs);
        return *AgentBackendRouter::create({{u"claude"_qs, claude}, {u"deepseek"_qs, deepseek}},
                                           u"claude"_qs);
    }
    // A new store at each call, so that what one call wrote reaches the next through the file and
    // not through a kept object.
    AgentBackendStore store() const
    {
        return AgentBackendStore(folder.filePath(u".quorl/agent_backend"_qs));
    }

    // Blocks until the choice is made. With `asked` given, it counts how often the CLI probe is
    // run.
    bool choose(std::shared_ptr<AgentInterface> agent, bool cliFound, int* asked = nullptr)
    {
        return QCoro::waitFor(chooseStartingBackend(
            std::move(agent),
            [cliFound, asked]() -> Task<bool> {
                if (asked)
                    ++*asked;
                co_return cliFound;
            },
            store()));
    }

    QTemporaryDir folder;
    // The order of these members matters: the engine takes the clock and the scope takes the
    // engine, and they are destroyed in reverse.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

TEST_F(AgentBackendChoiceTest, ASavedChoiceWinsElseAMissingCliFallsBackToTheApi)
{
    // Read a row as: saved id, CLI found, switch expected, backend active afterwards. With "gpt"
    // saved and no CLI, the unknown id is passed over and the missing CLI leads to "deepseek".
    const struct {
        std::optional<QString> saved;
        bool cliFound;
        bool changed;
        QString active;
    } cases[] = {
        {u"deepseek"_qs, true, true, u"deepseek"_qs},
        // The saved choice wins even when its CLI is missing.
        {u"claude"_qs, false, false, u"claude"_qs},
        {std::nullopt, false, true, u"deepseek"_qs},
        {std::nullopt, true, false, u"claude"_qs},
        // A choice no longer offered is as none.
        {u"gpt"_qs, false, true, u"deepseek"_qs},
        {u"  deepseek \n"_qs, true, true, u"deepseek"_qs},
    };
    for (const auto& [saved, cliFound, changed, active] : cases) {
        if (saved)
            ASSERT_TRUE(
                writeTextFileAtomically(folder.filePath(u".quorl/agent_backend"_qs), *saved));
        else
            QFile::remove(folder.filePath(u".quorl/agent_backend"_qs));
        // A fresh router for each case, since the case before may have left "deepseek" active.
        const std::shared_ptr<AgentBackendRouter> router = claudeAndDeepSeek();
        EXPECT_EQ(choose(router, cliFound), changed) << saved.value_or(u"-"_qs).toStdString();
        EXPECT_EQ(router->backendId(), active) << saved.value_or(u"-"_qs).toStdString();
    }
}

TEST_F(AgentBackendChoiceTest, OnlyARouterHasAChoiceAndTheStoreKeepsTheTrimmedId)
{
    int asked = 0;
    // A single backend and a null agent both give false: there is nothing to switch between.
    EXPECT_FALSE(choose(std::make_shared<FakeBackend>(u"claude"_qs), false, &asked));
    EXPECT_FALSE(choose(nullptr, false, &asked));
    EXPECT_EQ(asked, 0) << "without a router the CLI is not looked for";

    EXPECT_EQ(store().read(), std::nullopt);
    store().write(u" deepseek\n"_qs);
    EXPECT_EQ(store().read(), u"deepseek"_qs);
    // Reads the file directly, which shows that the id is trimmed when written and not only when
    // read.
    EXPECT_EQ(*readTextFile(folder.filePath(u".quorl/agent_backend"_qs)), u"deepseek"_qs);
    store().write(u"   "_qs);
    EXPECT_EQ(store().read(), std::nullopt) << "a blank file is no choice";

    const std::shared_ptr<AgentBackendRouter> router = claudeAndDeepSeek();
    store().write(u"claude"_qs);
    // The flag tells of a change, not of a saved id being found: "claude" is active already, so
    // restoring it gives false.
    EXPECT_FALSE(restoreSavedBackend(*router, store())) << "the saved one is already active";
    store().write(u"deepseek"_qs);
    EXPECT_TRUE(restoreSavedBackend(*router, store()));
    EXPECT_EQ(router->backendId(), u"deepseek"_qs);
}

} // namespace
} // namespace quorl
