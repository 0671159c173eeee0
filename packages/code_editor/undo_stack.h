#pragma once

// The history of one editor document: whole snapshots of its lines and cursors, one per edit,
// taken and put back through two callbacks the document gives. The stack merges nothing: the
// document decides what one step is (a run of typed characters is one). At most 200 steps are
// kept, undo and redo together; a new step forgets everything that could have been redone.
//
// Snapshots share their lines with the document and with each other (DocumentLines copies share
// unchanged chunks), so a step costs a list of chunk pointers and the cursor list, plus the lines
// its edit replaced. Those can be large (one line of a minified file holds all of it), so the
// oldest steps are forgotten while the lines the undo steps alone hold pass maxBytes.
//
// Owned by its document; used on the document's thread.

#include "code_editor/doc_position.h"
#include "code_editor/document_lines.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct DocumentSnapshot {
    DocumentLines lines;
    std::vector<CursorState> cursors;
};

// One step: the state before the edit, and the state after it once the step has been undone.
struct EditOp {
    DocumentSnapshot before;
    std::optional<DocumentSnapshot> after;
};

class UndoStack {
public:
    static constexpr int maxDepth = 200;
    static constexpr qsizetype maxBytes = qsizetype(128) << 20;

    using Capture = std::function<DocumentSnapshot()>;
    // Makes the snapshot the document's state as it is (no clamping, no merging).
    using Restore = std::function<void(DocumentSnapshot)>;

    UndoStack(Capture capture, Restore restore);

    // Records the state before an edit.
    void push();
    // Steps back; false when there is nothing to undo.
    bool undo();
    // Steps forward to the state captured when the step was undone; false when there is nothing.
    bool redo();
    void clear();

    [[nodiscard]] int undoCount() const { return int(m_undo.size()); }
    [[nodiscard]] int redoCount() const { return int(m_redo.size()); }
    // Every kept step, oldest first (undo list, then redo list), for memory reports.
    template <class Visit> void forEachStep(Visit visit) const
    {
        for (const EditOp& op : m_undo)
            visit(op);
        for (const EditOp& op : m_redo)
            visit(op);
    }

private:
    Capture m_capture;
    Restore m_restore;
    // Keeps the steps within maxDepth and maxBytes, forgetting the oldest first.
    void trim();

    std::deque<EditOp> m_undo;
    // What each undo step's snapshot holds that the next one does not share; the last step's is
    // 0 until a later one is taken.
    std::deque<qsizetype> m_undoBytes;
    std::deque<EditOp> m_redo;
};

} // namespace quorl
