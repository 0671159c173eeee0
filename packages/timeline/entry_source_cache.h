#pragma once

// The text of the scene's entry file, read once and kept until a change touches that file.
//
//   std::optional<QString> text = cache.read(entryPath);
//   if (cache.invalidate(changedPaths)) ...   // read again on the next read()
//
// Engine thread only; read() reads synchronously (entry files are small; the read is bounded).

#include <QSet>
#include <QString>

#include <optional>

namespace quorl {

// The largest entry file read.
inline constexpr qint64 kMaxEntrySourceBytes = qint64(8) << 20;

class EntrySourceCache {
public:
    // The cached text for the same path (also when that was none); otherwise reads the file:
    // none when it does not exist or cannot be read.
    [[nodiscard]] std::optional<QString> read(const QString& path);
    // True when the cache was dropped: an empty set, or one that names the cached path (as text
    // or as the same absolute path).
    bool invalidate(const QSet<QString>& changed);

private:
    std::optional<QString> m_path;
    std::optional<QString> m_text;
};

} // namespace quorl
