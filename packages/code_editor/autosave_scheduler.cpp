/*
 * Debounces edits into one write and runs the writes through a queue of turns. An edit restarts
 * the debouncer; when it fires, or when a flush or immediate save is asked for, runSave() queues,
 * waits for its turn and calls the save callback. The flags and the queue live in the shared
 * state, which the debounced callback and the write coroutines hold themselves.
 */
#include "code_editor/autosave_scheduler.h"

#include "async/serial_turns.h"
#include "common/debouncer.h"

namespace quorl {

// Shared with the writes that run, so that a write finishing after the scheduler went still finds
// its turns.
struct AutosaveScheduler::State {
    std::function<bool()> shouldSave;
    std::function<Task<bool>()> save;
    Debouncer debouncer{quietPeriod};
    SerialTurns turns;
    // Goes up when a write is asked for, before its turn comes, so isWriting() is also true for a
    // write that still queues.
    int writesWaitingOrRunning = 0;
    bool disposed = false;
    bool held = false;
};

AutosaveScheduler::AutosaveScheduler(std::function<bool()> shouldSave,
                                     std::function<Task<bool>()> save)
    : m_state(std::make_shared<State>())
{
    m_state->shouldSave = std::move(shouldSave);
    m_state->save = std::move(save);
}

AutosaveScheduler::~AutosaveScheduler()
{
    dispose();
}

void AutosaveScheduler::schedule()
{
    if (m_state->disposed)
        return;
    m_state->debouncer.run([state = m_state] {
        // The flags are read when the quiet period ends, not when the edit came, so a hold set in
        // between still stops this write.
        if (!state->disposed && !state->held && state->shouldSave())
            (void)runSave(state, Need::WhenDirty);
    });
}

void AutosaveScheduler::cancel()
{
    m_state->debouncer.cancel();
}

Task<bool> AutosaveScheduler::flush()
{
    cancel();
    return runSave(m_state, Need::WhenDirty);
}

Task<bool> AutosaveScheduler::saveNow()
{
    cancel();
    return runSave(m_state, Need::Always);
}

void AutosaveScheduler::dispose()
{
    m_state->disposed = true;
    m_state->debouncer.cancel();
}

void AutosaveScheduler::setHeld(bool held)
{
    m_state->held = held;
}

bool AutosaveScheduler::isHeld() const
{
    return m_state->held;
}

bool AutosaveScheduler::isPending() const
{
    return m_state->debouncer.isActive();
}

bool AutosaveScheduler::isWriting() const
{
    return m_state->writesWaitingOrRunning > 0;
}

Task<bool> AutosaveScheduler::runSave(std::shared_ptr<State> state, Need need)
{
    ++state->writesWaitingOrRunning;
    auto waiting = state->turns.next();
    SerialTurns::Turn turn = co_await std::move(waiting);
    bool written = false;
    // The state is decided after the write before has finished: it may have left nothing to do.
    if (!state->disposed && (need == Need::Always || state->shouldSave())) {
        auto saving = state->save();
        written = co_await std::move(saving);
    }
    --state->writesWaitingOrRunning;
    co_return written;
}

} // namespace quorl
