#include "async/file_tasks.h"

#include "async/worker.h"
#include "engine/engine_context.h"
#include "fs/files.h"

namespace quorl {

namespace {

// One thread, so the engine's file work keeps its order. Destroying the pool (with the engine)
// waits for the work already given to it.
struct FileWorker {
    FileWorker() { pool.setMaxThreadCount(1); }
    QThreadPool pool;
};

} // namespace

QThreadPool& fileWorker()
{
    return EngineContext::require().slot<FileWorker>().pool;
}

Task<Result<QByteArray>> readFileBytesAsync(QString path)
{
    return runOnWorker(fileWorker(), [path = std::move(path)] { return readFileBytes(path); });
}

Task<Result<QString>> readTextFileAsync(QString path)
{
    return runOnWorker(fileWorker(), [path = std::move(path)] { return readTextFile(path); });
}

Task<Result<void>> writeFileAtomicallyAsync(QString path, QByteArray bytes)
{
    return runOnWorker(fileWorker(), [path = std::move(path), bytes = std::move(bytes)] {
        return writeFileAtomically(path, bytes);
    });
}

Task<Result<void>> writeTextFileAtomicallyAsync(QString path, QString text)
{
    return runOnWorker(fileWorker(), [path = std::move(path), text = std::move(text)] {
        return writeTextFileAtomically(path, text);
    });
}

} // namespace quorl
