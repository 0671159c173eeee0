#pragma once

// Shared by the chat tests: an engine on fake time, a FakeBackend agent, and a controller over it
// that counts its notifications.

#include "agent_chat/chat_panel_controller.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "plugin_manager/testing/fake_backend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace quorl::chat_test {

// Runs due microtasks and timers, and the Qt event loop that brings back worker results, until
// `done`; gives up after ten seconds of real time.
inline void runUntil(FakeClock& clock, const std::function<bool()>& done)
{
    clock.flush();
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        clock.flush();
    }
}

// Lets `ms` of fake time pass in steps of 10 ms, finishing worker jobs and their replies on the
// way, as a real loop would while the clock moves.
inline void runFor(FakeClock& clock, std::int64_t ms)
{
    for (std::int64_t passed = 0; passed < ms; passed += 10) {
        QThreadPool::globalInstance()->waitForDone(1000);
        QCoreApplication::processEvents();
        clock.advanceMillis(std::min<std::int64_t>(10, ms - passed));
    }
    QThreadPool::globalInstance()->waitForDone(1000);
    QCoreApplication::processEvents();
    clock.flush();
}

template <class T> Task<> storeInto(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}

inline Task<> markDone(Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}

// Runs a task to its end on the current fake time.
template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = storeInto(std::move(task), &result);
    runUntil(clock, [&] { return result.has_value(); });
    EXPECT_TRUE(result.has_value()) << "the task waits for more than the current time";
    return result ? std::move(*result) : T{};
}

inline void finish(FakeClock& clock, Task<> task)
{
    bool done = false;
    auto runner = markDone(std::move(task), &done);
    runUntil(clock, [&] { return done; });
    EXPECT_TRUE(done) << "the task waits for more than the current time";
}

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
