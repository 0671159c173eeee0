/*
 * Keeps two stacks with the newest record at the back; a pop moves a record across and returns a
 * copy.
 */
#include "editing/edit_history.h"

namespace quorl {

void EditHistory::record(EditRecord record)
{
    m_undo.push_back(std::move(record));
    while (m_undo.size() > kLimit)
        m_undo.pop_front();
    m_redo.clear();
}

std::optional<EditRecord> EditHistory::popUndo()
{
    if (m_undo.empty())
        return std::nullopt;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    return m_redo.back();
}

std::optional<EditRecord> EditHistory::popRedo()
{
    if (m_redo.empty())
        return std::nullopt;
    // No trimming is needed here: record() empties redo, so both lists together never exceed
    // kLimit.
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    return m_undo.back();
}

} // namespace quorl
