#include "code_editor/undo_stack.h"

namespace quorl {

UndoStack::UndoStack(Capture capture, Restore restore)
    : m_capture(std::move(capture))
    , m_restore(std::move(restore))
{}

void UndoStack::push()
{
    m_undo.push_back(EditOp{m_capture(), std::nullopt});
    while (int(m_undo.size()) > maxDepth)
        m_undo.pop_front();
    m_redo.clear();
}

bool UndoStack::undo()
{
    if (m_undo.empty())
        return false;
    EditOp step = std::move(m_undo.back());
    m_undo.pop_back();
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
    DocumentSnapshot restored = *step.after;
    m_undo.push_back(std::move(step));
    m_restore(std::move(restored));
    return true;
}

void UndoStack::clear()
{
    m_undo.clear();
    m_redo.clear();
}

} // namespace quorl
