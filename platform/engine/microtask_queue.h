#pragma once

// Calls queued on an engine's loop that run before its next timer or input event: the place for
// work that must happen "right after the current event", such as asynchronous stream delivery.
//
// Tasks run in the order they were scheduled; a task scheduled while the queue drains runs in the
// same drain. One queue per engine, used on its thread only.

#include <deque>
#include <functional>

class QObject;

namespace quorl {

class MicrotaskQueue {
public:
    // `dispatcher` lives on the engine's thread; a high-priority event posted to it starts a drain
    // when the engine's event loop runs.
    explicit MicrotaskQueue(QObject* dispatcher);
    ~MicrotaskQueue();

    void schedule(std::function<void()> task);
    // Runs every queued task, including those scheduled meanwhile. Reentrant calls do nothing.
    void drain();
    bool empty() const { return m_tasks.empty(); }
    // Drops every queued task without running it (engine shutdown).
    void discardAll() { m_tasks.clear(); }

private:
    void postDrain();

    QObject* m_dispatcher;
    std::deque<std::function<void()>> m_tasks;
    bool m_drainPosted = false;
    bool m_draining = false;
};

// Queues a task on the current engine's microtask queue.
void scheduleMicrotask(std::function<void()> task);

} // namespace quorl
