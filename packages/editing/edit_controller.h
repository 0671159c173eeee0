#pragma once

// EditController: runs edit commands against one preview panel. A run asks the panel for the
// file's current text and applies the command; it then shows the result as a transient preview
// (while a drag or a slider is still moving) or commits it: writes the file, records the change
// in the undo history (at most 50 records) and lets the panel refresh. Undo and redo write the
// recorded texts back, after checking that the file still holds the text they expect.
//
// The preview panel creates its controller once and keeps it for its lifetime; the panel must
// outlive it. Runs, undos and redos of one controller take turns: each starts after the one
// before has finished, so two quick edits never work on the same base text. All calls happen on
// the UI event loop; results are delivered there.

#include "async/lifetime.h"
#include "async/task.h"
#include "editing/edit_history.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class EditCommand;
class EditPreviewPanel;

class EditController {
public:
    explicit EditController(EditPreviewPanel& panel);
    ~EditController();
    EditController(const EditController&) = delete;
    EditController& operator=(const EditController&) = delete;

    // Runs the command. Nothing on success, and when nothing happened (the file cannot be read,
    // the result equals the text); otherwise the message of what failed: the edit's
    // StructuralEditError, or the failed write (then nothing is recorded and the transient
    // preview is cleared).
    [[nodiscard]] Task<std::optional<QString>> run(std::shared_ptr<const EditCommand> command,
                                                   bool commit);
    // Writes back the text before the most recent edit. Nothing when done or when there is
    // nothing to undo; the reason when the file no longer holds the text the edit produced (a
    // later change would be lost) or cannot be read or written; the history is then unchanged.
    [[nodiscard]] Task<std::optional<QString>> undo();
    // Writes back the text of the most recently undone edit, on the same terms.
    [[nodiscard]] Task<std::optional<QString>> redo();

    const EditHistory& history() const;

    // What the controller's operations share; they keep it alive until they end.
    struct State;

private:
    std::shared_ptr<State> m_state;
    // Ends with the controller: operations still waiting then end without touching the panel.
    LifetimeToken m_lifetime;
};

} // namespace quorl
