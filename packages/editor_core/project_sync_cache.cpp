/*
 * Turns the sync record into JSON text and back, and moves that text through the editor's file
 * system. Reading waits in turn on resolving the path, checking that the file exists and loading
 * it, and a failure on the way ends in the empty record. Writing hands its errors to the caller
 * instead. The encoder and the decoder pair the same keys with the same fields, so a new field has
 * to go into both tables.
 */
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

// Gives nothing when the text is not JSON, its root is not a map or one field fails to read: a
// single bad field drops the whole record, so no half-filled one gets out.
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
        // The outer check is for a failed read, the inner one for a value that is absent, which
        // leaves the field unset.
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
        // Tests presence, not content: an empty string that is set still gets its key.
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
    // Each wait goes through the cache's lifetime: the file system is reached only while the
    // cache, and so the service that owns both, is still there.
    const LifetimeWatch alive = m_lifetime.watch();
    // Bound before the first wait, so the later steps need not go through this.
    EditorFileSystem& fileSystem = m_fileSystem;
    auto resolving = alive.guard(fileSystem.resolveInside(projectRoot, filePath(projectRoot)));
    const std::optional<Result<QString>> file = co_await std::move(resolving);
    // An empty outer optional means the cache went during the wait, an empty inner one that the
    // path was refused; both stop before the next file system call.
    if (!file || !*file)
        co_return SyncCacheData();
    auto checking = alive.guard(fileSystem.exists(**file));
    const std::optional<bool> found = co_await std::move(checking);
    if (!found || !*found)
        co_return SyncCacheData();
    auto reading = alive.guard(fileSystem.readFile(**file));
    const std::optional<Result<QString>> text = co_await std::move(reading);
    if (!text || !*text)
        co_return SyncCacheData();
    co_return decodeSyncCache(**text).value_or(SyncCacheData());
}

Task<Result<void>> ProjectSyncCache::write(QString projectRoot, SyncCacheData data)
{
    // Encoded first, so a record that cannot be encoded leaves the file untouched.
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
