#pragma once

// The home screen's generation with the agent: a prompt becomes a home session at once (listed,
// its conversation shown) and the agent is launched on it, in the session's own folder, by the
// `launch` function (the plug-in's generation launcher). Resuming and removing sessions work as
// they do without an agent.
//
// Engine thread only; the store and the conversation are borrowed and outlive it.

#include "ai_ui/screens/home_generation.h"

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
    };

    explicit AgentHomeGeneration(Options options);

    std::optional<QString> startHomeGeneration(const QString& prompt) override;
    std::optional<QString> resumeHomeSession(const QString& id) override;
    void removeHomeSession(const QString& id) override;

private:
    Options m_options;
    ScratchHomeGeneration m_sessions;
};

} // namespace quorl
