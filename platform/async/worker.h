#pragma once

// Blocking work off an engine's event loop: runOnWorker runs `work` on a thread of `pool` and
// resumes the awaiting coroutine on its own thread, through that thread's event loop, with what
// `work` returned:
//
//   auto hashing = runOnWorker(pool, [bytes] { return sha256(bytes); });
//   const QByteArray digest = co_await std::move(hashing);
//
// `work` runs on another thread: it may not touch engine state (no EngineContext there) and
// takes its inputs by value (QString and QByteArray copies are safe to hand over). It must not
// throw. The pool must outlive the work; the awaiting thread must run a Qt event loop.
//
// Include this only in source files: it brings in QtConcurrent.

#include "async/task.h"
#include "async/worker_thread_start.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace quorl {

template <class Work>
[[nodiscard]] Task<std::invoke_result_t<Work&>> runOnWorker(QThreadPool& pool, Work work)
{
    using Output = std::invoke_result_t<Work&>;
    QFuture<Output> future = [&pool, &work] {
        const WorkerThreadStart starting;
        return QtConcurrent::run(&pool, std::move(work));
    }();
    if constexpr (std::is_void_v<Output>) {
        co_await future;
    } else {
        co_return co_await future;
    }
}

} // namespace quorl
