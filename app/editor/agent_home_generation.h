#pragma once

// The home screen's generation with the agent: a prompt becomes a home session at once (listed,
// its conversation shown) and the agent is launched on it, in the session's own folder, by the
// `launch` function (the plug-in's generation launcher). Resuming and removing sessions work as
// they do without an agent.
//
// A back-end that spends platform credits starts only for a signed-in account with credits left.
//
// Engine thread only; the store and the conversation are borrowed and outlive it.

#include "agent_model/agent_snapshots.h"
#include "ai_ui/screens/home_generation.h"

#include <QtGlobal>

#include <functional>

namespace quorl {

class AgentHomeGeneration final : public HomeGeneration {
public:
    struct Options {
        HomeSessionStore* sessions = nullptr;
        HomeConversationController* conversation = nullptr;
        std::function<void(const QString& path)> openProject{};
        // The back-end the session is recorded with.
        std::function<QString()> backendId{};
        // Starts the agent on the prompt in the session's folder.
        std::function<void(const QString& prompt, const QString& sessionId)> launch{};
        // Why a generation may not start now; none when it may (homeLaunchRefusal).
        std::function<std::optional<AgentBillingIssue>()> refusal{};
        // Tells the person why their prompt did not start.
        std::function<void(AgentBillingIssue)> refused{};
    };

    explicit AgentHomeGeneration(Options options);

    std::optional<QString> startHomeGeneration(const QString& prompt) override;
    std::optional<QString> resumeHomeSession(const QString& id) override;
    void removeHomeSession(const QString& id) override;

private:
    Options m_options;
    ScratchHomeGeneration m_sessions;
};

// Why a home generation must not start; none when it may. `reported` is the back-end's billing
// issue, `balance` the account's credits (none when unknown).
// What the person is told when a home generation is refused for `issue`.
[[nodiscard]] QString homeLaunchRefusalText(AgentBillingIssue issue, bool russian);

[[nodiscard]] std::optional<AgentBillingIssue>
homeLaunchRefusal(bool spendsCredits, bool signedIn, std::optional<AgentBillingIssue> reported,
                  std::optional<qint64> balance);

} // namespace quorl
