#pragma once

// The blocking file work of fs/files.h as tasks: each runs on the calling engine's file worker,
// a thread of its own, and resumes the awaiting coroutine on the engine's thread, so a slow disk
// never stalls the engine's event loop. Results and error kinds are those of fs/files.h.
//
// An engine's file work runs one piece at a time, in the order it was asked for: a write started
// after another one to the same file always lands last, even when nobody awaits the first. The
// worker ends with its engine, after finishing the work it was given.
//
// Called on an engine's thread; the engine's Qt event loop delivers the results.

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

class QThreadPool;

namespace quorl {

[[nodiscard]] Task<Result<QByteArray>> readFileBytesAsync(QString path);
[[nodiscard]] Task<Result<QString>> readTextFileAsync(QString path);
[[nodiscard]] Task<Result<void>> writeFileAtomicallyAsync(QString path, QByteArray bytes);
[[nodiscard]] Task<Result<void>> writeTextFileAtomicallyAsync(QString path, QString text);

// The current engine's file worker, for other blocking file-system work (listing a folder,
// creating folders) that must keep its place in the order above: runOnWorker(fileWorker(), ...)
// from async/worker.h.
[[nodiscard]] QThreadPool& fileWorker();

} // namespace quorl
