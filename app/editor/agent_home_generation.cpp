/*
 * Starts a home session for a prompt in a fixed order: ask for a refusal, create the session, open
 * its conversation, launch the agent. Resuming and removing go straight to ScratchHomeGeneration,
 * which shares the same store and conversation. The free functions below decide whether a launch
 * is refused and word the reason for the person.
 */
#include "editor/agent_home_generation.h"

#include "ai_ui/shell/home_conversation_controller.h"
#include "editor_core/home_session_store.h"

#include <QDebug>

namespace quorl {

// m_sessions reads m_options, not the moved-from parameter, so m_options must stay declared before
// it.
AgentHomeGeneration::AgentHomeGeneration(Options options)
    : m_options(std::move(options))
    , m_sessions({.sessions = m_options.sessions,
                  .conversation = m_options.conversation,
                  .openProject = m_options.openProject})
{}

std::optional<QString> AgentHomeGeneration::startHomeGeneration(const QString& prompt)
{
    if (!m_options.sessions)
        return std::nullopt;
    // Asked before anything is created, so a refused prompt leaves no session in the list. No
    // `refusal` function means no refusal.
    if (const std::optional<AgentBillingIssue> refused =
            m_options.refusal ? m_options.refusal() : std::nullopt) {
        qInfo().noquote() << u"[generation] home launch refused: "_qs +
                                 agentBillingIssueName(*refused);
        if (m_options.refused)
            m_options.refused(*refused);
        return std::nullopt;
    }
    const QString backend = m_options.backendId ? m_options.backendId() : QString();
    const QString id = m_options.sessions->create(backend, prompt);
    qInfo().noquote() << "[generation] home session" << id << "started with"
                      << (backend.isEmpty() ? u"no agent"_qs : backend);
    // The session exists and its conversation is open before the agent is launched on its id.
    if (m_options.conversation)
        m_options.conversation->open(id, prompt);
    if (m_options.launch)
        m_options.launch(prompt, id);
    // The id is returned even when no `launch` is set; the session then exists without an agent.
    return id;
}

std::optional<QString> AgentHomeGeneration::resumeHomeSession(const QString& id)
{
    return m_sessions.resumeHomeSession(id);
}

void AgentHomeGeneration::removeHomeSession(const QString& id)
{
    m_sessions.removeHomeSession(id);
}

QString homeLaunchRefusalText(AgentBillingIssue issue, bool russian)
{
    switch (issue) {
    case AgentBillingIssue::signedOut:
        return russian ? u"Войдите, чтобы работать с этим агентом, или выберите другого агента."_qs
                       : u"Sign in to work with this agent, or choose another agent."_qs;
    case AgentBillingIssue::outOfCredits:
        return russian ? u"У этого агента закончились кредиты: пополните их или выберите другого "
                         u"агента."_qs
                       : u"This agent has no credits left: top up, or choose another agent."_qs;
    // Shares the general text below, which also serves a value outside the named cases.
    case AgentBillingIssue::unavailable:
        break;
    }
    return russian ? u"Этот агент сейчас недоступен: выберите другого агента."_qs
                   : u"This agent is not available now: choose another agent."_qs;
}

std::optional<AgentBillingIssue> homeLaunchRefusal(bool spendsCredits, bool signedIn,
                                                   std::optional<AgentBillingIssue> reported,
                                                   std::optional<qint64> balance)
{
    // Credits and sign-in do not matter to a back-end that spends none, even if an issue was
    // reported.
    if (!spendsCredits)
        return std::nullopt;
    if (!signedIn)
        return AgentBillingIssue::signedOut;
    // A stale "out of credits" gives way to a balance known to be above zero.
    if (reported == AgentBillingIssue::outOfCredits && balance && *balance > 0)
        return std::nullopt;
    // With nothing reported, a balance of 0 refuses as out of credits, while an unknown balance
    // lets the launch go on.
    if (!reported)
        return balance && *balance <= 0 ? std::optional(AgentBillingIssue::outOfCredits)
                                        : std::nullopt;
    // Reached by "out of credits" with a balance of 0 or unknown, and by other issues whatever the
    // balance: "unavailable" with 50 credits still refuses.
    return reported;
}

} // namespace quorl
