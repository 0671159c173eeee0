#include "editor_core/content_bundle.h"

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
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        keys << base.relativeFilePath(it.next());
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<QByteArray> readInside(const QString& folder, const QString& path)
{
    const Result<QString> resolved = resolveInside(folder, path);
    if (!resolved)
        return std::nullopt;
    Result<QByteArray> bytes = readFileBytes(*resolved);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

} // namespace

ContentBundle::~ContentBundle() = default;

FolderContentBundle::FolderContentBundle(QString folder)
    : m_folder(std::move(folder))
    , m_keys(filesBelow(m_folder))
{}

Task<Result<QByteArray>> FolderContentBundle::load(QString key) const
{
    // Only listed keys are read, so no key can reach outside the folder.
    if (!std::binary_search(m_keys.cbegin(), m_keys.cend(), key))
        co_return fail(QStringLiteral("content.missing"), QStringLiteral("no asset ") + key);
    co_return readFileBytes(QDir(m_folder).filePath(key));
}

Task<Result<QString>> FolderContentBundle::loadString(QString key) const
{
    const Result<QByteArray> bytes = co_await load(key);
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
    if (fragment.startsWith(u'/'))
        fragment.remove(0, 1);
    co_return co_await loadString(QStringLiteral("quorl/") + fragment + QStringLiteral(".quorl"));
}

Task<std::optional<QString>> DevContentFolder::loadString(QString path) const
{
    const std::optional<QByteArray> bytes = readInside(m_folder, path);
    if (!bytes)
        co_return std::nullopt;
    co_return decodeUtf8Strict(*bytes);
}

Task<std::optional<QByteArray>> DevContentFolder::loadBytes(QString path) const
{
    co_return readInside(m_folder, path);
}

} // namespace quorl
