#pragma once

// Messages the editor itself sends to the agent (service turns), in order: each waits until
// neither the agent nor the person is busy, one is in flight at a time, one goes per pump, and a
// refused turn is retried until its fifth refusal drops it. While turns wait, a pump runs every
// 10 s on the engine's clock; the editor also pumps whenever the agent's phase changes.
//
// Owned by the window's editor plug-in; engine thread only. A send still running when the object
// goes ends without touching it.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class ServiceTurns {
public:
    using Send = std::function<Task<Result<void>>()>;
    struct Options {
        // A turn of the agent is under way.
        std::function<bool()> agentBusy;
        // The person's own messages wait to be delivered.
        std::function<bool()> personWaiting;
        Duration period = Duration::fromSeconds(10);
        // Where the "[service-turn] " lines go; the debug log when empty.
        std::function<void(const QString&)> log;
    };
    static constexpr int kMaxRefusals = 5;

    explicit ServiceTurns(Options options);
    ~ServiceTurns();
    ServiceTurns(const ServiceTurns&) = delete;
    ServiceTurns& operator=(const ServiceTurns&) = delete;

    // Queues a turn and pumps.
    void send(QString label, Send send);
    // Sends the head turn when nothing is busy.
    [[nodiscard]] Task<> pump();

    [[nodiscard]] std::size_t waiting() const;
    [[nodiscard]] bool polling() const;

    // What the unit's coroutines share with the object (they may outlive it).
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
