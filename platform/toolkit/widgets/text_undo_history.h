#pragma once

// The undo history of one text field: the values the field went through, bounded to the last
// 100 steps. Typing that follows earlier typing within one second joins its step, so Ctrl+Z
// takes back a burst of typing at once rather than letter by letter; any other edit (a paste, a
// deletion, a change made through the controller) is a step of its own.
//
// Owned by the field's state. Engine thread only.

#include "toolkit/services/text_editing.h"

#include <cstdint>
#include <deque>
#include <optional>

namespace tk {

class TextUndoHistory {
public:
    static constexpr int kMaxSteps = 100;
    static constexpr std::int64_t kCoalesceMicros = 1'000'000;

    enum class EditKind { typing, other };

    // Starts over from `value` (nothing to undo or redo).
    void reset(const TextEditingValue& value);
    // The text changed to `value` at `nowMicros` (monotonic). Forgets what could be redone.
    void record(const TextEditingValue& value, EditKind kind, std::int64_t nowMicros);
    // The value to go back to, or nothing when there is no earlier step.
    [[nodiscard]] std::optional<TextEditingValue> undo();
    [[nodiscard]] std::optional<TextEditingValue> redo();

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < m_values.size(); }

private:
    std::deque<TextEditingValue> m_values;
    std::size_t m_index = 0;
    std::optional<std::int64_t> m_lastTypingMicros;
};

} // namespace tk
