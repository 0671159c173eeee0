#pragma once

// The end of each agent turn, as the home flow sees it: when the agent's phase goes from busy to
// idle, the open home session is touched and its newest reply recorded, and a person who is not
// looking at the home conversation is told that the agent waits for them.
//
// Engine thread only; the store is borrowed and outlives the watch.

#include "agent_model/agent_chat_message.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class HomeSessionStore;

class HomePhaseWatch {
public:
    struct Functions {
        // The session of the open home conversation; none when none is open.
        std::function<std::optional<QString>()> openSession{};
        // Whether the home conversation is on screen.
        std::function<bool()> homeVisible{};
        // The agent's messages, oldest first.
        std::function<AgentMessageList()> messages{};
        // Run on every end of a turn, with or without a home session.
        std::function<void()> turnEnded{};
        // Posts a notification: its action, body, id and title.
        std::function<void(const QString& action, const QString& body, const QString& id,
                           const QString& title)>
            notify{};
        std::function<bool()> russian{};
    };

    HomePhaseWatch(HomeSessionStore& sessions, Functions functions);

    // One phase event of the agent: a phase text while it works, none when it is idle.
    void onPhase(const std::optional<QString>& phase);

private:
    void turnEnded();

    HomeSessionStore& m_sessions;
    Functions m_functions;
    bool m_busy = false;
};

// The text of the newest agent message that is not blank; none without one.
[[nodiscard]] std::optional<QString> newestAgentReply(const AgentMessageList& messages);

} // namespace quorl
