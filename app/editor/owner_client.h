#pragma once

// A window's client of the machine's owner service, which runs in a headless engine of the
// process and registers its port under kOwnerPortName. The window attaches with a reply port of
// its own and hears of the owner's end through the owner engine's control port:
//
//   window -> owner   ["attach", reply, windowControl]   owner -> reply   ["welcome", greeting,
//                                                                          ownerControl]
//   window -> owner   ["status", reply]                   owner -> reply   ["status", map]
//   window -> owner   ["detach", reply]                   owner -> reply   ["detached"]
//   the owner engine ends                                 control -> reply ["lost"]
//
// ensure() connects once and shares the attempt between concurrent callers: it looks the owner's
// port up, starts the owner through the start callback when no owner is registered, and gives up
// after the start time (15 s) with an owner failure of kind "owner.startTimeout". close() detaches
// and waits at most 8 s for the owner's acknowledgement.
//
// Owner failures are errors whose kind begins with "owner.": "owner.alreadyRunning",
// "owner.lockUnavailable", "owner.refusedToStart", "owner.startTimeout".
//
// One per window; engine thread only.

#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "engine/timer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

inline constexpr QStringView kOwnerPortName = u"quorl.owner.host";

[[nodiscard]] bool isOwnerFailure(const Error& error);

class OwnerClient {
public:
    struct Options {
        std::function<void(const QString& message)> log;
        // Starts an owner (none: nothing can be started).
        std::function<Task<Result<void>>()> startOwner;
        Duration startTimeout = Duration::fromSeconds(15);
        Duration answerTimeout = Duration::fromSeconds(5);
        Duration detachWait = Duration::fromSeconds(8);
        Duration lookupInterval = Duration::fromMilliseconds(50);
    };

    explicit OwnerClient(Options options);
    ~OwnerClient();
    OwnerClient(const OwnerClient&) = delete;
    OwnerClient& operator=(const OwnerClient&) = delete;

    [[nodiscard]] Task<Result<void>> ensure();
    [[nodiscard]] bool isConnected() const;
    // Told the greeting each time the client connects, none each time it loses the owner.
    [[nodiscard]] Subscription onGreeting(std::function<void(const Value& greeting)> listener);
    [[nodiscard]] Task<Result<Value>> status();
    [[nodiscard]] Task<> close();

    // Internal: what the client's tasks share, so that they outlive the client.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
