#pragma once

// BoundedMediaCache: what the timeline's media caches keep, bounded by bytes: entries are kept
// in order of last use, and once their bytes pass the bound the least recently used go until
// they fit again (the newest entry always stays, however big). An entry's bytes are what its
// value holds plus its key.
//
// Engine thread only (no locking).

#include <QHash>
#include <QString>

#include <cstdint>
#include <list>
#include <optional>
#include <utility>

namespace quorl {

template <class V> class BoundedMediaCache {
public:
    explicit BoundedMediaCache(std::int64_t maxBytes)
        : m_maxBytes(maxBytes)
    {}

    // The value, made the most recently used; none when the key is not kept.
    [[nodiscard]] std::optional<V> find(const QString& key)
    {
        const auto at = m_index.find(key);
        if (at == m_index.end())
            return std::nullopt;
        m_order.splice(m_order.begin(), m_order, *at);
        return (*at)->value;
    }
    [[nodiscard]] bool contains(const QString& key) const { return m_index.contains(key); }

    void insert(const QString& key, V value, std::int64_t valueBytes)
    {
        remove(key);
        const std::int64_t bytes = valueBytes + std::int64_t(key.size()) * 2;
        m_order.push_front(Entry{key, std::move(value), bytes});
        m_index.insert(key, m_order.begin());
        m_bytes += bytes;
        while (m_bytes > m_maxBytes && m_order.size() > 1) {
            const Entry& oldest = m_order.back();
            m_bytes -= oldest.bytes;
            m_index.remove(oldest.key);
            m_order.pop_back();
        }
    }

    [[nodiscard]] std::int64_t bytes() const { return m_bytes; }
    [[nodiscard]] std::size_t size() const { return m_order.size(); }

private:
    struct Entry {
        QString key;
        V value;
        std::int64_t bytes = 0;
    };

    void remove(const QString& key)
    {
        const auto at = m_index.find(key);
        if (at == m_index.end())
            return;
        m_bytes -= (*at)->bytes;
        m_order.erase(*at);
        m_index.erase(at);
    }

    std::int64_t m_maxBytes;
    std::int64_t m_bytes = 0;
    std::list<Entry> m_order;
    QHash<QString, typename std::list<Entry>::iterator> m_index;
};

// The error kind of a read that failed only because the media engine (or the sound library) has
// not started yet; such a failure is not remembered, so the next request reads again.
inline constexpr char16_t kMediaNotStarted[] = u"media.not_started";

} // namespace quorl
