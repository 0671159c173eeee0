/*
 * Gives a reader the same three answers from two kinds of storage. The stored source passes each
 * call on to the revision store and keeps no copy, while the bundled one loads assets below its
 * root and turns load failures into nothing.
 */
#include "shell/revision_source.h"

#include "shell/revision_store.h"

#include "base/json.h"
#include "editor_core/content_bundle.h"

namespace quorl {

QString assetKeyBelow(const QString& root, const QString& path)
{
    return root.isEmpty() ? path : root + u'/' + path;
}

Task<std::optional<QString>> StoredRevisionSource::revisionId()
{
    const RevisionStoreState state = m_store->load();
    co_return state.current ? std::optional<QString>(state.current->revisionId) : std::nullopt;
}

Task<std::optional<Value>> StoredRevisionSource::manifest()
{
    co_return m_store->manifest();
}

Task<Result<std::optional<QByteArray>>> StoredRevisionSource::blob(QString path)
{
    // The store checks the path and supplies the error for one that leaves the revision.
    co_return m_store->read(path);
}

QString BundledRevisionSource::keyOf(const QString& path) const
{
    return assetKeyBelow(m_root, path);
}

Task<std::optional<QString>> BundledRevisionSource::revisionId()
{
    // The id never changes, so a reader that has opened this revision keeps it until it is
    // invalidated.
    co_return QStringLiteral("bundled");
}

Task<std::optional<Value>> BundledRevisionSource::manifest()
{
    auto loading = m_assets->load(keyOf(QStringLiteral(".manifest.json")));
    const Result<QByteArray> bytes = co_await std::move(loading);
    if (!bytes)
        co_return std::nullopt;
    auto json = decodeJsonUtf8(*bytes);
    if (!json || !json->isMap())
        co_return std::nullopt;
    co_return *json;
}

Task<Result<std::optional<QByteArray>>> BundledRevisionSource::blob(QString path)
{
    auto loading = m_assets->load(keyOf(path));
    const Result<QByteArray> bytes = co_await std::move(loading);
    // Any load failure counts as a missing file, so this source's blob() never returns an error.
    if (!bytes)
        co_return std::optional<QByteArray>();
    co_return std::optional<QByteArray>(*bytes);
}

} // namespace quorl
