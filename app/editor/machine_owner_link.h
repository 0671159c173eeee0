#pragma once

// A window's link to the machine's owner service: it owns the window's OwnerClient, starts the
// owner when none answers, publishes the link's state, connects again when a connected owner goes
// away, and leaves the owner when the window closes. Log lines go to standard error as
// "[owner] <message>".
//
//   connecting --connect succeeds / a greeting--> connected
//   connecting --connect fails with an owner failure--> unavailable(failure)
//   connected  --the owner is lost--> connecting, and connect() starts again
//   unavailable --a greeting, or describe() reaches the owner--> connected
//   any --close()--> no further changes
//
// One per window (the editor plug-in's ownerLink); engine thread only.

#include "editor/editor_window_services.h"
#include "editor/owner_client.h"

#include "async/notifier.h"

#include <memory>
#include <optional>

namespace quorl {

struct OwnerLinkState {
    enum class Kind { connecting, connected, unavailable };
    Kind kind = Kind::connecting;
    // The owner failure, when unavailable.
    std::optional<Error> failure;

    friend bool operator==(const OwnerLinkState& a, const OwnerLinkState& b)
    {
        return a.kind == b.kind &&
               (a.failure ? a.failure->kind : QString()) ==
                   (b.failure ? b.failure->kind : QString()) &&
               (a.failure ? a.failure->message : QString()) ==
                   (b.failure ? b.failure->message : QString());
    }
};

// The local-models problem a link state shows: "starting" while connecting, "refused" or
// "timeout" (with the failure's message) when unavailable, none when connected.
[[nodiscard]] std::optional<ModelsProblem>
modelsProblemOf(const std::optional<OwnerLinkState>& state);

class MachineOwnerLink {
public:
    explicit MachineOwnerLink(OwnerClient::Options clientOptions);
    ~MachineOwnerLink();

    // Never fails: an owner failure makes the link unavailable, anything else is logged.
    [[nodiscard]] Task<> connect();
    // "connected: pid …, build …, epoch …, clients …", "unavailable: <kind> — <message>" or
    // "error: <message>".
    [[nodiscard]] Task<QString> describe();
    [[nodiscard]] Task<> close();

    [[nodiscard]] ValueNotifier<OwnerLinkState>& state() { return *m_shared->state; }
    [[nodiscard]] OwnerClient& client() { return *m_shared->client; }

    // Internal: what the link's tasks share.
    struct Shared {
        std::unique_ptr<OwnerClient> client;
        std::unique_ptr<ValueNotifier<OwnerLinkState>> state;
        Subscription greetings;
        bool closed = false;
        void settle(OwnerLinkState next);
    };

private:
    std::shared_ptr<Shared> m_shared;
};

// Writes "[owner] <message>" to standard error.
void logOwnerLine(const QString& message);

} // namespace quorl
