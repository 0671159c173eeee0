/*
 * Reads content files from a folder in two ways. FolderContentBundle lists the files once and
 * serves only listed keys, while DevContentFolder tries any path at each call. Both read through
 * readInsideAsync, which resolves the path against the folder on the file worker. The bundle
 * reports failures as errors; the development folder turns them into an empty answer.
 */
#include "editor_core/content_bundle.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>

namespace quorl {

namespace {

QStringList filesBelow(const QString& folder)
{
    QStringList keys;
    const QDir base(folder);
    // Hidden files are listed too, and a folder that does not exist simply gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        keys << base.relativeFilePath(it.next());
    // Besides giving a stable order, the sort is required by the binary search in
    // FolderContentBundle::load.
    std::sort(keys.begin(), keys.end());
    return keys;
}

Result<QByteArray> readInside(const QString& folder, const QString& path)
{
    TRY_ASSIGN(resolved, resolveInside(folder, path));
    return readFileBytes(resolved);
}

// readInside on the engine's file worker.
Task<Result<QByteArray>> readInsideAsync(QString folder, QString path)
{
    // The job owns its two strings, so it does not depend on the caller's copies while it waits
    // for the worker.
    return runOnWorker(fileWorker(), [folder = std::move(folder), path = std::move(path)] {
        return readInside(folder, path);
    });
}

} // namespace

ContentBundle::~ContentBundle() = default;

// The key list is built from m_folder, so m_folder must stay declared before m_keys in the class.
FolderContentBundle::FolderContentBundle(QString folder)
    : m_folder(std::move(folder))
    , m_keys(filesBelow(m_folder))
{}

Task<Result<QByteArray>> FolderContentBundle::load(QString key) const
{
    // Only listed keys are read, and only where their links stay inside the folder.
    if (!std::binary_search(m_keys.cbegin(), m_keys.cend(), key))
        co_return fail(QStringLiteral("content.missing"), QStringLiteral("no asset ") + key);
    auto reading = readInsideAsync(m_folder, std::move(key));
    co_return co_await std::move(reading);
}

Task<Result<QString>> FolderContentBundle::loadString(QString key) const
{
    // The key is copied rather than moved, because the encoding error below still names it.
    auto loading = load(key);
    const Result<QByteArray> bytes = co_await std::move(loading);
    if (!bytes)
        co_return tl::unexpected<Error>(bytes.error());
    std::optional<QString> text = decodeUtf8Strict(*bytes);
    if (!text)
        co_return fail(QStringLiteral("fs.encoding"),
                       key + QStringLiteral(" is not valid UTF-8 text"));
    co_return std::move(*text);
}

DevContentFolder::DevContentFolder(QString folder)
    : m_folder(std::move(folder))
{}

Task<std::optional<QString>> DevContentFolder::loadView(QString fragment) const
{
    // Only one slash is removed, so "/chrome/home" and "chrome/home" both read
    // "quorl/chrome/home.quorl".
    if (fragment.startsWith(u'/'))
        fragment.remove(0, 1);
    auto loading = loadString(QStringLiteral("quorl/") + fragment + QStringLiteral(".quorl"));
    co_return co_await std::move(loading);
}

Task<std::optional<QString>> DevContentFolder::loadString(QString path) const
{
    auto reading = readInsideAsync(m_folder, std::move(path));
    const Result<QByteArray> bytes = co_await std::move(reading);
    // A failed read and invalid UTF-8 both end as nothing, so a caller cannot tell them apart.
    if (!bytes)
        co_return std::nullopt;
    co_return decodeUtf8Strict(*bytes);
}

Task<std::optional<QByteArray>> DevContentFolder::loadBytes(QString path) const
{
    auto reading = readInsideAsync(m_folder, std::move(path));
    // Not const, so that the bytes can be moved out below instead of copied.
    Result<QByteArray> bytes = co_await std::move(reading);
    if (!bytes)
        co_return std::nullopt;
    co_return std::move(*bytes);
}

} // namespace quorl
