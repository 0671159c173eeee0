#include "editor/agent_home_generation.h"

#include "ai_ui/shell/home_conversation_controller.h"
#include "editor_core/home_session_store.h"

#include <QDebug>

namespace quorl {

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
    const QString backend = m_options.backendId ? m_options.backendId() : QString();
    const QString id = m_options.sessions->create(backend, prompt);
    qInfo().noquote() << "[generation] home session" << id << "started with"
                      << (backend.isEmpty() ? u"no agent"_qs : backend);
    if (m_options.conversation)
        m_options.conversation->open(id, prompt);
    if (m_options.launch)
        m_options.launch(prompt, id);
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

} // namespace quorl
