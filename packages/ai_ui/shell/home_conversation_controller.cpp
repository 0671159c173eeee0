/*
 * Holds two small pieces of window state, the home conversation and the access to storage, whose
 * setters return early when nothing would change.
 */
#include "ai_ui/shell/home_conversation_controller.h"

namespace quorl {

void HomeConversationController::open(const QString& id, const QString& prompt)
{
    // The same id with another prompt still counts as a change and notifies.
    if (m_id == id && m_prompt == prompt)
        return;
    m_id = id;
    m_prompt = prompt;
    notifyListeners();
}

void HomeConversationController::close()
{
    if (!m_id)
        return;
    m_id.reset();
    m_prompt.clear();
    notifyListeners();
}

void HomeConversationController::setHomeVisible(bool visible)
{
    if (m_homeVisible == visible)
        return;
    m_homeVisible = visible;
    notifyListeners();
}

void StorageAccess::restored()
{
    if (m_granted)
        return;
    m_granted = true;
    notifyListeners();
}

// Access starts as granted, so the first change listeners can hear of is a refusal.
void StorageAccess::refused()
{
    if (!m_granted)
        return;
    m_granted = false;
    notifyListeners();
}

} // namespace quorl
