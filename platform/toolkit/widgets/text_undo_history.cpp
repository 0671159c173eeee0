/*
 * Keeps the field's values in a row with an index at the current one. record cuts off what lies
 * after the index, then overwrites the current value or appends, while undo and redo only move the
 * index and end the typing burst.
 */
#include "toolkit/widgets/text_undo_history.h"

namespace tk {

void TextUndoHistory::reset(const TextEditingValue& value)
{
    m_values.assign(1, value);
    m_index = 0;
    m_lastTypingMicros.reset();
}

void TextUndoHistory::record(const TextEditingValue& value, EditKind kind, std::int64_t nowMicros)
{
    if (m_values.empty()) {
        reset(value);
        return;
    }
    m_values.erase(m_values.begin() + std::ptrdiff_t(m_index) + 1, m_values.end());
    // Each gap is measured from the latest typing, not the first: edits at 0, 0.8 and 1.6 seconds
    // form one step. Index 0 is never overwritten, so the starting value stays reachable.
    const bool joins = kind == EditKind::typing && m_lastTypingMicros && m_index > 0 &&
                       nowMicros - *m_lastTypingMicros < kCoalesceMicros;
    m_lastTypingMicros = kind == EditKind::typing ? std::optional(nowMicros) : std::nullopt;
    if (joins) {
        m_values[m_index] = value;
        return;
    }
    m_values.push_back(value);
    ++m_index;
    // The oldest value is the state before the first remembered step.
    while (m_values.size() > std::size_t(kMaxSteps) + 1) {
        m_values.pop_front();
        --m_index;
    }
}

std::optional<TextEditingValue> TextUndoHistory::undo()
{
    if (!canUndo())
        return std::nullopt;
    m_lastTypingMicros.reset();
    return m_values[--m_index];
}

std::optional<TextEditingValue> TextUndoHistory::redo()
{
    if (!canRedo())
        return std::nullopt;
    m_lastTypingMicros.reset();
    return m_values[++m_index];
}

} // namespace tk
