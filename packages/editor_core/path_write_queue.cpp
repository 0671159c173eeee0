/*
 * Keeps one process-wide set of busy paths: a Hold waits until its path is free and enters it, and
 * its destructor takes it out.
 */
#include "editor_core/path_write_queue.h"

#include <QSet>

#include <condition_variable>
#include <mutex>

namespace quorl {

namespace {

struct PathQueues {
    std::mutex mutex;
    std::condition_variable released;
    // The paths being written now.
    QSet<QString> busy;
};

PathQueues& queues()
{
    static PathQueues shared;
    return shared;
}

} // namespace

PathWriteQueue::Hold::Hold(QString path)
    : m_path(std::move(path))
{
    PathQueues& q = queues();
    std::unique_lock lock(q.mutex);
    q.released.wait(lock, [&] { return !q.busy.contains(m_path); });
    q.busy.insert(m_path);
}

PathWriteQueue::Hold::~Hold()
{
    PathQueues& q = queues();
    {
        std::lock_guard lock(q.mutex);
        q.busy.remove(m_path);
    }
    // Waiters for different paths share the condition variable; waking just one could miss the
    // right one.
    q.released.notify_all();
}

} // namespace quorl
