/*
 * Moves the document through its history with two lists: undo takes the newest step from m_undo to
 * m_redo, redo takes it back, and push starts a new branch. Each change to m_undo is mirrored in
 * m_undoBytes, so the two keep the same length.
 */
#include "code_editor/undo_stack.h"

namespace quorl {

UndoStack::UndoStack(Capture capture, Restore restore)
    : m_capture(std::move(capture))
    , m_restore(std::move(restore))
{}

void UndoStack::push()
{
    DocumentSnapshot snapshot = m_capture();
    // The previous step's own cost can only be measured now, against the snapshot that follows it.
    if (!m_undo.empty())
        m_undoBytes.back() = m_undo.back().before.lines.bytesNotSharedWith(snapshot.lines);
    m_undo.push_back(EditOp{std::move(snapshot), std::nullopt});
    m_undoBytes.push_back(0);
    m_redo.clear();
    trim();
}

void UndoStack::trim()
{
    qsizetype total = 0;
    for (const qsizetype bytes : m_undoBytes)
        total += bytes;
    // The newest step is never dropped, so the edit about to happen can be undone.
    while (m_undo.size() > 1 && (int(m_undo.size()) > maxDepth || total > maxBytes)) {
        total -= m_undoBytes.front();
        m_undo.pop_front();
        m_undoBytes.pop_front();
    }
}

bool UndoStack::undo()
{
    if (m_undo.empty())
        return false;
    EditOp step = std::move(m_undo.back());
    m_undo.pop_back();
    m_undoBytes.pop_back();
    step.after = m_capture();
    // The stored snapshot stays as it is: the document edits a copy of it.
    DocumentSnapshot restored = step.before;
    m_redo.push_back(std::move(step));
    m_restore(std::move(restored));
    return true;
}

bool UndoStack::redo()
{
    if (m_redo.empty())
        return false;
    EditOp step = std::move(m_redo.back());
    m_redo.pop_back();
    // undo filled after before moving the step here.
    DocumentSnapshot restored = *step.after;
    if (!m_undo.empty())
        m_undoBytes.back() = m_undo.back().before.lines.bytesNotSharedWith(step.before.lines);
    m_undo.push_back(std::move(step));
    m_undoBytes.push_back(0);
    m_restore(std::move(restored));
    return true;
}

void UndoStack::clear()
{
    m_undo.clear();
    m_undoBytes.clear();
    m_redo.clear();
}

} // namespace quorl
