/*
 * Gives a file's entity tag from a cache keyed by absolute path; size and modification time decide
 * whether the stored tag still holds or load() and a fresh hash replace it.
 */
#include "web_preview/asset_etag_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

namespace quorl {

QString AssetEtagCache::tagOf(const QByteArray& bytes)
{
    return u'"' +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) +
           u'"';
}

std::optional<QString> AssetEtagCache::tagFor(const QString& absolutePath,
                                              const std::function<QByteArray()>& load)
{
    const QFileInfo file(absolutePath);
    if (!file.isFile()) {
        m_entries.remove(absolutePath);
        return std::nullopt;
    }
    // Taken before load(), so a write that lands while the bytes are read leaves the older time in
    // the entry and the next call hashes again.
    const qint64 modifiedMs = file.lastModified().toMSecsSinceEpoch();
    const auto cached = m_entries.constFind(absolutePath);
    if (cached != m_entries.constEnd() && cached->size == file.size() &&
        cached->modifiedMs == modifiedMs)
        return cached->tag;
    const QString tag = tagOf(load());
    m_entries.insert(absolutePath, {modifiedMs, file.size(), tag});
    return tag;
}

} // namespace quorl
