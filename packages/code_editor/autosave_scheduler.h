#pragma once

// Writes a document one second after its last edit, and lets its owners write pending edits now.
//
// Writes of one document run one at a time, in the order they were asked for: a write that is
// due while another is running waits for it, and a flush waits for the write in flight before it
// decides whether anything is left to write. So two writes of one file never overlap, and the
// last text asked for always lands last.
//
// Owned by its document, which disposes it before it goes; the `save` callback is never called
// after dispose(). Used on the document's engine thread, on its clock.

#include "async/task.h"
#include "base/value.h"

#include <functional>
#include <memory>

namespace quorl {

class AutosaveScheduler {
public:
    static constexpr Duration quietPeriod = Duration::fromMilliseconds(1000);

    // `shouldSave`: whether there is anything to write (dirty, with a path). `save`: writes the
    // document's current text and answers whether the write succeeded.
    AutosaveScheduler(std::function<bool()> shouldSave, std::function<Task<bool>()> save);
    ~AutosaveScheduler();
    AutosaveScheduler(const AutosaveScheduler&) = delete;
    AutosaveScheduler& operator=(const AutosaveScheduler&) = delete;

    // (Re)starts the quiet period after an edit.
    void schedule();
    // Drops a pending autosave; a write already running goes on.
    void cancel();
    // Drops the pending autosave, waits for the write in flight, then writes when there is
    // anything to write. True only when a write happened and succeeded.
    [[nodiscard]] Task<bool> flush();
    // Drops the pending autosave and writes (after the write in flight) whatever the state.
    [[nodiscard]] Task<bool> saveNow();
    // Stops for good: the pending autosave is lost unless flushed before.
    void dispose();
    // While held, the quiet period writes nothing (the file on disk is being decided on, for
    // example after another program changed it); flush() and saveNow() still write.
    void setHeld(bool held);
    [[nodiscard]] bool isHeld() const;

    [[nodiscard]] bool isPending() const;
    [[nodiscard]] bool isWriting() const;

private:
    struct State;
    enum class Need { Always, WhenDirty };
    [[nodiscard]] static Task<bool> runSave(std::shared_ptr<State> state, Need need);

    std::shared_ptr<State> m_state;
};

} // namespace quorl
