/*
 * Keeps home sessions in the store in place of a running agent: starting creates an entry,
 * resuming looks it up and gives back text or opens its project, and without a store the prompt is
 * still recorded but no session results.
 */
#include "ai_ui/screens/home_generation.h"

#include "ai_ui/shell/home_conversation_controller.h"

#include "editor_core/home_session_store.h"

#include <QtDebug>

namespace quorl {

std::optional<QString> ScratchHomeGeneration::startHomeGeneration(const QString& prompt)
{
    m_prompts << prompt;
    if (!m_options.sessions)
        return std::nullopt;
    const QString id = m_options.sessions->create(m_options.backendId, prompt);
    qInfo("[generation] home session %s started without an agent in this build", qPrintable(id));
    if (m_options.conversation)
        m_options.conversation->open(id, prompt);
    return id;
}

std::optional<QString> ScratchHomeGeneration::resumeHomeSession(const QString& id)
{
    if (!m_options.sessions)
        return std::nullopt;
    const std::optional<HomeSessionEntry> entry = m_options.sessions->entry(id);
    if (!entry)
        return std::nullopt;
    // Touched before the branch below, so a session that leads to a project is marked just like
    // one that returns text.
    m_options.sessions->touch(id);
    if (entry->projectPath && !entry->projectPath->isEmpty()) {
        if (m_options.openProject)
            m_options.openProject(*entry->projectPath);
        return std::nullopt;
    }
    if (entry->title && !entry->title->isEmpty())
        return *entry->title;
    // Reached when the title is unset or empty, so the caller still has something to show.
    return entry->prompt;
}

void ScratchHomeGeneration::removeHomeSession(const QString& id)
{
    if (m_options.sessions && m_options.sessions->entry(id))
        (void)m_options.sessions->remove(id);
}

} // namespace quorl
