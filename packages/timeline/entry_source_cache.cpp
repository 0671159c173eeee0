/*
 * Holds a single entry, the last path asked for with its text, so asking for another path replaces
 * it. Once invalidate() has dropped the entry, the next read() goes to disk whatever the path.
 */
#include "timeline/entry_source_cache.h"

#include "fs/files.h"

#include <QFileInfo>

namespace quorl {

std::optional<QString> EntrySourceCache::read(const QString& path)
{
    if (m_path == path)
        return m_text;
    // The path is stored before the read is tried, so a missing or failing file is remembered as
    // none and not tried again on each call.
    m_path = path;
    m_text.reset();
    if (QFileInfo(path).isFile())
        if (Result<QString> text = readTextFile(path, kMaxEntrySourceBytes))
            m_text = std::move(*text);
    return m_text;
}

bool EntrySourceCache::invalidate(const QSet<QString>& changed)
{
    if (!m_path)
        return false;
    if (!changed.isEmpty()) {
        const QString cachedAbsolute = QFileInfo(*m_path).absoluteFilePath();
        bool touched = false;
        for (const QString& path : changed)
            if (path == *m_path || QFileInfo(path).absoluteFilePath() == cachedAbsolute) {
                touched = true;
                break;
            }
        if (!touched)
            return false;
    }
    m_path.reset();
    m_text.reset();
    return true;
}

} // namespace quorl
