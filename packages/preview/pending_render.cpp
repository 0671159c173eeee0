/*
 * Requests share one outcome until settled() completes it, and a file counts as behind the disk
 * only while the panel still shows the text recorded at the change.
 */
#include "preview/pending_render.h"

namespace quorl {

SharedOutcome<bool> PendingRender::scheduled()
{
    if (!m_pending)
        m_pending.emplace();
    return *m_pending;
}

void PendingRender::settled()
{
    // Emptied before set(), so code that set() wakes and that calls scheduled() gets a new
    // outcome.
    if (std::optional<SharedOutcome<bool>> pending = std::exchange(m_pending, std::nullopt))
        if (!pending->isSet())
            pending->set(true);
}

void DiskNewerBuffers::diskChanged(const QString& path, const QString& panelText,
                                   bool editorHoldsBuffer)
{
    if (editorHoldsBuffer)
        m_texts.erase(path);
    else
        m_texts.insert_or_assign(path, panelText);
}

bool DiskNewerBuffers::isBehind(const QString& path, const QString& text)
{
    auto found = m_texts.find(path);
    if (found == m_texts.end())
        return false;
    if (found->second == text)
        return true;
    m_texts.erase(found);
    return false;
}

} // namespace quorl
