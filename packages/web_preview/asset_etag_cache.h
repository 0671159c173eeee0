#pragma once

// AssetEtagCache: the entity tags of the files the web preview serves, a double-quoted lower-case
// hex SHA-256 of the bytes, remembered with the file's size and modification time (whole
// milliseconds) so that an unchanged file is not read again to answer a conditional request.
//
// Owned by the web preview server; one thread.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class AssetEtagCache {
public:
    // The tag of the file; none when it does not exist (and its entry is dropped). `load` gives
    // the bytes when the tag must be made anew.
    [[nodiscard]] std::optional<QString> tagFor(const QString& absolutePath,
                                                const std::function<QByteArray()>& load);
    [[nodiscard]] static QString tagOf(const QByteArray& bytes);
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }

private:
    struct Entry {
        qint64 modifiedMs = 0;
        qint64 size = 0;
        QString tag;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace quorl
