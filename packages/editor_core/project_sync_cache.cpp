#include "editor_core/project_sync_cache.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "editor_core/editor_file_system.h"

namespace quorl {

namespace {

constexpr char16_t kRevisionIdKey[] = u"lastSyncedRevisionId";
constexpr char16_t kRevisionLabelKey[] = u"revisionLabel";
constexpr char16_t kContentHashKey[] = u"contentHash";

std::optional<SyncCacheData> decodeSyncCache(const QString& text)
{
    const Result<Value> json = decodeJson(text);
    if (!json || !json->isMap())
        return std::nullopt;
    const ValueMap& map = *json->toMap();
    SyncCacheData data;
    for (auto [key, field] : {std::pair{kRevisionIdKey, &data.lastSyncedRevisionId},
                              std::pair{kRevisionLabelKey, &data.revisionLabel},
                              std::pair{kContentHashKey, &data.contentHash}}) {
        const value_fields::FieldRead<QString> text = value_fields::optionalText(map, key);
        if (!text)
            return std::nullopt;
        if (*text)
            *field = **text;
    }
    return data;
}

Value encodeSyncCache(const SyncCacheData& data)
{
    auto map = std::make_shared<ValueMap>();
    for (auto [key, field] : {std::pair{kRevisionIdKey, &data.lastSyncedRevisionId},
                              std::pair{kRevisionLabelKey, &data.revisionLabel},
                              std::pair{kContentHashKey, &data.contentHash}}) {
        if (*field)
            map->insert(QString::fromUtf16(key), **field);
    }
    return Value(map);
}

} // namespace

ProjectSyncCache::ProjectSyncCache(EditorFileSystem& fileSystem)
    : m_fileSystem(fileSystem)
{}

Task<SyncCacheData> ProjectSyncCache::read(QString projectRoot)
{
    // The file system outlives the cache; the cache itself is not touched after a wait.
    EditorFileSystem& fileSystem = m_fileSystem;
    auto resolving = fileSystem.resolveInside(projectRoot, filePath(projectRoot));
    const Result<QString> file = co_await std::move(resolving);
    if (!file)
        co_return SyncCacheData();
    auto checking = fileSystem.exists(*file);
    if (!co_await std::move(checking))
        co_return SyncCacheData();
    auto reading = fileSystem.readFile(*file);
    const Result<QString> text = co_await std::move(reading);
    if (!text)
        co_return SyncCacheData();
    co_return decodeSyncCache(*text).value_or(SyncCacheData());
}

Task<Result<void>> ProjectSyncCache::write(QString projectRoot, SyncCacheData data)
{
    const Result<QString> text = encodeJson(encodeSyncCache(data), JsonStyle::Pretty);
    if (!text)
        co_return tl::unexpected<Error>(text.error());
    // The write creates the ".quorl" folder when it is missing.
    auto writing =
        m_fileSystem.writeFile(projectRoot, filePath(projectRoot), *text + QLatin1Char('\n'));
    co_return co_await std::move(writing);
}

QString ProjectSyncCache::filePath(const QString& projectRoot)
{
    return projectRoot + QStringLiteral("/.quorl/sync.json");
}

} // namespace quorl
