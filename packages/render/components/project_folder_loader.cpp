/*
 * Resolves a project path against the root, reads the file on a worker and returns its bytes,
 * which loadString decodes as UTF-8. An empty root, a path that resolveInside refuses and a failed
 * read all end as nullopt, so callers can't tell them apart.
 */
#include "render/components/project_folder_loader.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "fs/files.h"
#include "fs/path_guard.h"

namespace quorl {

QuorlProjectFolderLoader::QuorlProjectFolderLoader(QString root, Options options)
    : m_root(std::move(root))
    , m_options(options)
{}

Task<std::optional<QString>> QuorlProjectFolderLoader::loadString(QString path)
{
    auto loading = loadBytes(std::move(path));
    const std::optional<QByteArray> bytes = co_await std::move(loading);
    if (!bytes)
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

Task<std::optional<QByteArray>> QuorlProjectFolderLoader::loadBytes(QString path)
{
    if (m_root.isEmpty())
        co_return std::nullopt;
    const Result<QString> inside = resolveInside(m_root, path);
    if (!inside)
        co_return std::nullopt;
    const qint64 maxBytes = m_options.maxBytes;
    // The lambda holds its own copies of path and limit, so the worker never touches the loader.
    auto reading = runOnWorker(
        fileWorker(), [file = *inside, maxBytes] { return readFileBytes(file, maxBytes); });
    Result<QByteArray> bytes = co_await std::move(reading);
    if (!bytes)
        co_return std::nullopt;
    co_return std::move(*bytes);
}

} // namespace quorl
