/*
 * Turns the agent's stream of phase events into one action per finished turn. `onPhase` remembers
 * only whether the agent was busy, and `turnEnded` then updates the session store before it
 * decides on a notification, whose text comes from the stored entry.
 */
#include "editor/home_phase_watch.h"

#include "editor_core/home_session_store.h"

namespace quorl {

HomePhaseWatch::HomePhaseWatch(HomeSessionStore& sessions, Functions functions)
    : m_sessions(sessions)
    , m_functions(std::move(functions))
{}

void HomePhaseWatch::onPhase(const std::optional<QString>& phase)
{
    const bool busy = phase.has_value();
    // Only the step from busy to idle counts: busy, busy, idle, idle gives one end. `m_busy` is
    // updated before `turnEnded` runs, so a phase event raised from a callback sees the new state.
    const bool ended = m_busy && !busy;
    m_busy = busy;
    if (ended)
        turnEnded();
}

void HomePhaseWatch::turnEnded()
{
    if (m_functions.turnEnded)
        m_functions.turnEnded();
    const std::optional<QString> id =
        m_functions.openSession ? m_functions.openSession() : std::nullopt;
    if (!id)
        return;
    m_sessions.touch(*id);
    if (m_functions.messages)
        if (const std::optional<QString> reply = newestAgentReply(m_functions.messages()))
            m_sessions.noteReply(*id, *reply);
    // Without a `homeVisible` function the conversation counts as not on screen, and the person is
    // notified.
    if ((m_functions.homeVisible && m_functions.homeVisible()) || !m_functions.notify)
        return;
    const std::optional<HomeSessionEntry> entry = m_sessions.entry(*id);
    QString body;
    if (entry)
        body = entry->title && !entry->title->isEmpty() ? *entry->title : entry->prompt;
    const bool russian = m_functions.russian && m_functions.russian();
    m_functions.notify(u"home-session:"_qs + *id, body, *id,
                       russian ? u"Агент закончил и ждёт вас"_qs
                               : u"The agent has finished and is waiting"_qs);
}

std::optional<QString> newestAgentReply(const AgentMessageList& messages)
{
    // Testing before decrementing keeps the unsigned index from wrapping: three messages are
    // visited as 2, 1, 0, and an empty list not at all.
    for (std::size_t i = messages.size(); i-- > 0;) {
        const AgentChatMessage& message = messages[i];
        if (message.role == AgentMessageRole::agent && !message.text.trimmed().isEmpty())
            return message.text;
    }
    return std::nullopt;
}

} // namespace quorl
