/*
 * Turns an edit command, an undo or a redo into a coroutine that waits for its turn, reads the
 * file's text through the panel, works out the new text, and then previews or writes it. The
 * public methods only forward to two free coroutines and hand them the shared state and a watch on
 * the controller's lifetime, so neither coroutine refers to the controller itself. An empty result
 * from a guarded wait means the controller has ended, and the coroutine then returns before it
 * uses the panel again. The history changes only after a write has succeeded.
 */
#include "editing/edit_controller.h"

#include "async/serial_turns.h"
#include "common/app_logger.h"
#include "editing/edit_command.h"
#include "editing/edit_preview_panel.h"
#include "editing/structural_edit_error.h"

namespace quorl {

namespace {

LogFacade editLog()
{
    return LogFacade(QStringLiteral("edit"));
}

enum class HistoryStep { Undo, Redo };

} // namespace

// The controller and each running coroutine share ownership, so the history and the turns outlast
// the controller while an operation is suspended. The panel is a plain pointer that this does not
// keep alive: use it only after a guarded wait has given a value.
struct EditController::State {
    EditPreviewPanel* panel = nullptr;
    EditHistory history;
    SerialTurns turns;
};

namespace {

// Both await through the controller's lifetime: once it is gone they end without touching the
// panel, and a turn they still get ends at once.
Task<std::optional<QString>> runCommand(std::shared_ptr<EditController::State> state,
                                        LifetimeWatch controller,
                                        std::shared_ptr<const EditCommand> command, bool commit);
Task<std::optional<QString>> stepHistory(std::shared_ptr<EditController::State> state,
                                         LifetimeWatch controller, HistoryStep step);

} // namespace

EditController::EditController(EditPreviewPanel& panel)
    : m_state(std::make_shared<State>())
{
    m_state->panel = &panel;
}

EditController::~EditController() = default;

Task<std::optional<QString>> EditController::run(std::shared_ptr<const EditCommand> command,
                                                 bool commit)
{
    return runCommand(m_state, m_lifetime.watch(), std::move(command), commit);
}

Task<std::optional<QString>> EditController::undo()
{
    return stepHistory(m_state, m_lifetime.watch(), HistoryStep::Undo);
}

Task<std::optional<QString>> EditController::redo()
{
    return stepHistory(m_state, m_lifetime.watch(), HistoryStep::Redo);
}

const EditHistory& EditController::history() const
{
    return m_state->history;
}

namespace {

QString writeFailure(const Error& error)
{
    return QStringLiteral("write failed: ") + error.message;
}

Task<std::optional<QString>> runCommand(std::shared_ptr<EditController::State> state,
                                        LifetimeWatch controller,
                                        std::shared_ptr<const EditCommand> command, bool commit)
{
    auto waitingForTurn = controller.guard(state->turns.next());
    // The turn stays in this local until the coroutine ends, so reading, applying and writing form
    // one step for the operations queued behind it.
    const std::optional<SerialTurns::Turn> turn = co_await std::move(waitingForTurn);
    if (!turn)
        co_return std::nullopt;
    auto reading = controller.guard(state->panel->baseContent(command->file()));
    const std::optional<std::optional<QString>> read = co_await std::move(reading);
    // The outer optional is empty when the controller has ended, the inner one when the panel
    // could not give the file's text.
    if (!read || !*read)
        co_return std::nullopt;
    // Refers into `read`, which lives in the coroutine frame, so the text is still there after the
    // write, when it is recorded.
    const QString& base = **read;

    const Result<QString> applied = command->apply(base);
    if (!applied) {
        editLog().warning(QString(command->label() + QStringLiteral(" failed: ") +
                                  errorTextForm(applied.error())));
        co_return applied.error().message;
    }
    EditPreviewPanel& panel = *state->panel;
    // An edit without effect is neither written nor recorded, so it never becomes an undo step. A
    // slider moved back to its starting value gets here with a preview still showing, hence the
    // clearing.
    if (*applied == base) {
        if (!commit)
            panel.clearTransient(command->artboardId());
        co_return std::nullopt;
    }
    if (!commit) {
        panel.previewTransient(command->artboardId(), command->file(), *applied);
        co_return std::nullopt;
    }
    auto writing = controller.guard(panel.writeFile(command->file(), *applied));
    const std::optional<Result<void>> written = co_await std::move(writing);
    if (!written)
        co_return std::nullopt;
    if (!*written) {
        editLog().warning(writeFailure(written->error()));
        panel.clearTransient(command->artboardId());
        co_return writeFailure(written->error());
    }
    // Undo later compares the file with this `after` text, so it has to be the text that was
    // really written.
    state->history.record({command->file(), base, *applied, command->artboardId()});
    panel.refreshAfterWrite(command->artboardId(), command->file(), false, *applied);
    co_return std::nullopt;
}

// Undo and redo share this body and differ in the list they read and in which recorded text they
// expect and which they write.
Task<std::optional<QString>> stepHistory(std::shared_ptr<EditController::State> state,
                                         LifetimeWatch controller, HistoryStep step)
{
    auto waitingForTurn = controller.guard(state->turns.next());
    const std::optional<SerialTurns::Turn> turn = co_await std::move(waitingForTurn);
    const bool undo = step == HistoryStep::Undo;
    // Looked up after the wait, so an edit that finished meanwhile is already the newest record.
    const auto& records = undo ? state->history.undoRecords() : state->history.redoRecords();
    if (!turn || records.empty())
        co_return std::nullopt;
    // A copy, because the record is popped before the refresh below, which still needs its path
    // and `restored`.
    const EditRecord record = records.back();
    // For an edit that turned A into B, undo expects B and writes A; redo expects A and writes B.
    const QString& expected = undo ? record.after : record.before;
    const QString& restored = undo ? record.before : record.after;
    const QString verb = undo ? QStringLiteral("undo") : QStringLiteral("redo");

    auto reading = controller.guard(state->panel->baseContent(record.path));
    const std::optional<std::optional<QString>> current = co_await std::move(reading);
    if (!current)
        co_return std::nullopt;
    if (!*current)
        co_return QStringLiteral("cannot ") + verb + QStringLiteral(": ") + record.path +
            QStringLiteral(" cannot be read");
    if (**current != expected) {
        // Writing the recorded text now would throw away whatever changed the file since.
        editLog().warning(QString(QStringLiteral("refused to ") + verb + QStringLiteral(": ") +
                                  record.path + QStringLiteral(" changed since")));
        co_return QStringLiteral("cannot ") + verb + QStringLiteral(": ") + record.path +
            QStringLiteral(" was changed after this edit");
    }
    auto writing = controller.guard(state->panel->writeFile(record.path, restored));
    const std::optional<Result<void>> written = co_await std::move(writing);
    if (!written)
        co_return std::nullopt;
    if (!*written) {
        editLog().warning(writeFailure(written->error()));
        co_return writeFailure(written->error());
    }
    // Popped only after the write, so a refused or failed step can be tried again from the same
    // record.
    if (undo)
        state->history.popUndo();
    else
        state->history.popRedo();
    state->panel->refreshAfterWrite(record.artboardId, record.path, true, restored);
    co_return std::nullopt;
}

} // namespace

} // namespace quorl
