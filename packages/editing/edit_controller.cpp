#include "editing/edit_controller.h"

#include "common/app_logger.h"
#include "editing/edit_command.h"
#include "editing/edit_preview_panel.h"
#include "async/serial_turns.h"
#include "editing/structural_edit_error.h"

namespace quorl {

namespace {

LogFacade editLog()
{
    return LogFacade(QStringLiteral("edit"));
}

enum class HistoryStep { Undo, Redo };

} // namespace

struct EditController::State {
    EditPreviewPanel* panel = nullptr;
    EditHistory history;
    SerialTurns turns;
    // Set when the controller goes; operations still waiting then end without touching the panel.
    bool disposed = false;
};

namespace {

Task<std::optional<QString>> runCommand(std::shared_ptr<EditController::State> state,
                                        std::shared_ptr<const EditCommand> command, bool commit);
Task<std::optional<QString>> stepHistory(std::shared_ptr<EditController::State> state,
                                         HistoryStep step);

} // namespace

EditController::EditController(EditPreviewPanel& panel)
    : m_state(std::make_shared<State>())
{
    m_state->panel = &panel;
}

EditController::~EditController()
{
    m_state->disposed = true;
}

Task<std::optional<QString>> EditController::run(std::shared_ptr<const EditCommand> command,
                                                 bool commit)
{
    return runCommand(m_state, std::move(command), commit);
}

Task<std::optional<QString>> EditController::undo()
{
    return stepHistory(m_state, HistoryStep::Undo);
}

Task<std::optional<QString>> EditController::redo()
{
    return stepHistory(m_state, HistoryStep::Redo);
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
                                        std::shared_ptr<const EditCommand> command, bool commit)
{
    const SerialTurns::Turn turn = co_await state->turns.next();
    if (state->disposed)
        co_return std::nullopt;
    const std::optional<QString> base = co_await state->panel->baseContent(command->file());
    if (state->disposed || !base)
        co_return std::nullopt;

    const Result<QString> applied = command->apply(*base);
    if (!applied) {
        editLog().warning(QString(command->label() + QStringLiteral(" failed: ") +
                                  errorTextForm(applied.error())));
        co_return applied.error().message;
    }
    EditPreviewPanel& panel = *state->panel;
    if (*applied == *base) {
        if (!commit)
            panel.clearTransient(command->artboardId());
        co_return std::nullopt;
    }
    if (!commit) {
        panel.previewTransient(command->artboardId(), command->file(), *applied);
        co_return std::nullopt;
    }
    const Result<void> written = co_await panel.writeFile(command->file(), *applied);
    if (state->disposed)
        co_return std::nullopt;
    if (!written) {
        editLog().warning(writeFailure(written.error()));
        panel.clearTransient(command->artboardId());
        co_return writeFailure(written.error());
    }
    state->history.record({command->file(), *base, *applied, command->artboardId()});
    panel.refreshAfterWrite(command->artboardId(), command->file(), false, *applied);
    co_return std::nullopt;
}

Task<std::optional<QString>> stepHistory(std::shared_ptr<EditController::State> state,
                                         HistoryStep step)
{
    const SerialTurns::Turn turn = co_await state->turns.next();
    const bool undo = step == HistoryStep::Undo;
    const auto& records = undo ? state->history.undoRecords() : state->history.redoRecords();
    if (state->disposed || records.empty())
        co_return std::nullopt;
    const EditRecord record = records.back();
    const QString& expected = undo ? record.after : record.before;
    const QString& restored = undo ? record.before : record.after;
    const QString verb = undo ? QStringLiteral("undo") : QStringLiteral("redo");

    const std::optional<QString> current = co_await state->panel->baseContent(record.path);
    if (state->disposed)
        co_return std::nullopt;
    if (!current)
        co_return QStringLiteral("cannot ") + verb + QStringLiteral(": ") + record.path +
            QStringLiteral(" cannot be read");
    if (*current != expected) {
        // Writing the recorded text now would throw away whatever changed the file since.
        editLog().warning(QString(QStringLiteral("refused to ") + verb + QStringLiteral(": ") +
                                  record.path + QStringLiteral(" changed since")));
        co_return QStringLiteral("cannot ") + verb + QStringLiteral(": ") + record.path +
            QStringLiteral(" was changed after this edit");
    }
    const Result<void> written = co_await state->panel->writeFile(record.path, restored);
    if (state->disposed)
        co_return std::nullopt;
    if (!written) {
        editLog().warning(writeFailure(written.error()));
        co_return writeFailure(written.error());
    }
    if (undo)
        state->history.popUndo();
    else
        state->history.popRedo();
    state->panel->refreshAfterWrite(record.artboardId, record.path, true, restored);
    co_return std::nullopt;
}

} // namespace

} // namespace quorl
