#pragma once

// The engine's cache of laid-out paragraphs: equal spans with equal styles (as a rebuilt view
// gives) share one Paragraph, so rebuilding a screen of unchanged text shapes nothing. Keyed by
// the span, the paragraph style (text scaler included), the inherited style and the font
// registry's generation; least recently used entries go first.
//
// One per engine (current()); used on the engine's thread only.

#include "toolkit/text/paragraph.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace tk {

class ParagraphCache {
public:
    struct Stats {
        std::int64_t hits = 0;
        std::int64_t misses = 0;
        double hitRate() const
        {
            const std::int64_t total = hits + misses;
            return total > 0 ? double(hits) / double(total) : 0;
        }
    };

    explicit ParagraphCache(std::size_t capacity = 4000)
        : m_capacity(capacity)
    {}

    // The current engine's cache (a thread's scratch cache outside any engine).
    static ParagraphCache& current();

    // A paragraph for the text, shared with earlier callers that asked for an equal one.
    [[nodiscard]] std::shared_ptr<Paragraph>
    obtain(const TextSpan& span, const ParagraphStyle& style, const TextStyle& base);

    const Stats& stats() const { return m_stats; }
    void resetStats() { m_stats = {}; }
    std::size_t size() const { return m_entries.size(); }
    void clear();

private:
    struct Entry {
        std::size_t hash;
        std::uint64_t generation;
        std::shared_ptr<Paragraph> paragraph;
        TextStyle base;
    };
    using List = std::list<Entry>;

    std::size_t m_capacity;
    List m_entries; // most recently used first
    std::unordered_multimap<std::size_t, List::iterator> m_index;
    Stats m_stats;
};

} // namespace tk
