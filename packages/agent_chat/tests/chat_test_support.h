#pragma once

// Shared by the chat tests: an engine on fake time, a FakeBackend agent, and a controller over it
// that counts its notifications.

#include "agent_chat/chat_panel_controller.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "plugin_manager/testing/fake_backend.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorl::chat_test {

class ChatTest : public ::testing::Test {
protected:
    ChatTest()
    {
        agent->permissionModes = {QStringLiteral("plan"), QStringLiteral("default")};
        agent->models = {QStringLiteral("opus"), QStringLiteral("sonnet")};
    }

    // A controller over `agent` (or none), counting notifications in `notified`.
    std::unique_ptr<AgentChatPanelController> makeController(bool withAgent = true)
    {
        auto controller = std::make_unique<AgentChatPanelController>(
            withAgent ? std::shared_ptr<AgentInterface>(agent) : nullptr,
            [this] { return balance; }, [this] { return signedIn; });
        listening = controller->addListener([this] { ++notified; });
        return controller;
    }

    void settle() { clock->flush(); }
    void phase(std::optional<QString> value)
    {
        agent->publishPhase(std::move(value));
        settle();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    std::shared_ptr<testing::FakeBackend> agent =
        std::make_shared<testing::FakeBackend>(QStringLiteral("claude"));
    std::optional<std::int64_t> balance;
    bool signedIn = true;
    int notified = 0;
    Subscription listening;
};

} // namespace quorl::chat_test
