#pragma once

// EditHistory: the undo and redo lists of committed edits of one preview panel's controller. At
// most 50 records are kept for undo; a new record empties redo. Lives as long as its controller
// and is never written to disk. A plain value used on the UI event loop.

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>

namespace quorl {

// One committed change of a file: the text the edit was applied to and the text it produced.
struct EditRecord {
    QString path;
    QString before;
    QString after;
    std::optional<QString> artboardId;

    friend bool operator==(const EditRecord&, const EditRecord&) = default;
};

class EditHistory {
public:
    static constexpr std::size_t kLimit = 50;

    // Appends to undo (dropping the oldest beyond the limit) and empties redo.
    void record(EditRecord record);
    // Moves the most recent undo record to redo and returns it; nothing when undo is empty.
    std::optional<EditRecord> popUndo();
    // Moves the most recent redo record back to undo and returns it; nothing when redo is empty.
    std::optional<EditRecord> popRedo();

    // Most recent last.
    const std::deque<EditRecord>& undoRecords() const { return m_undo; }
    const std::deque<EditRecord>& redoRecords() const { return m_redo; }

private:
    std::deque<EditRecord> m_undo;
    std::deque<EditRecord> m_redo;
};

} // namespace quorl
