/*
 * Finds or builds a shared Paragraph for a text and its styles. A hash leads through the index to
 * candidate entries, a full comparison picks the match, and a miss builds a paragraph at the front
 * of the list. The index holds iterators into that list, so the two must change together.
 */
#include "toolkit/text/paragraph_cache.h"

#include "toolkit/text/font_registry.h"

#include "engine/engine_context.h"

namespace tk {

namespace {

std::size_t keyHash(const TextSpan& span, const ParagraphStyle& style, const TextStyle& base)
{
    // Unequal keys may share a hash, since obtain() compares the values themselves.
    std::size_t h = span.hash();
    h = h * 31 + base.hash();
    h = h * 31 + std::size_t(style.textAlign) * 7 + std::size_t(style.textDirection) * 3 +
        std::size_t(style.overflow) * 11 + std::size_t(style.maxLines.value_or(-1) + 1) * 13 +
        (style.softWrap ? 1 : 0) + std::size_t(style.widthBasis) * 17;
    h = h * 31 + std::hash<double>()(style.textScaler.factor);
    return h;
}

} // namespace

ParagraphCache& ParagraphCache::current()
{
    if (quorl::EngineContext* engine = quorl::EngineContext::current())
        return engine->slot<ParagraphCache>();
    thread_local ParagraphCache scratch;
    return scratch;
}

std::shared_ptr<Paragraph> ParagraphCache::obtain(const TextSpan& span, const ParagraphStyle& style,
                                                  const TextStyle& base)
{
    const std::size_t hash = keyHash(span, style, base);
    const std::uint64_t generation = FontRegistry::instance().generation();
    const auto [first, last] = m_index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const Entry& entry = *it->second;
        // An entry from an older font generation no longer matches; it stays until it is evicted
        // or cleared.
        if (entry.generation == generation && entry.paragraph->span() == span &&
            entry.paragraph->style() == style && entry.base == base) {
            ++m_stats.hits;
            // Splicing moves the node without invalidating iterators, so the index stays correct.
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            return entry.paragraph;
        }
    }
    ++m_stats.misses;
    auto paragraph = std::make_shared<Paragraph>(span, style, base);
    m_entries.push_front(Entry{hash, generation, paragraph, base});
    m_index.emplace(hash, m_entries.begin());
    while (m_entries.size() > m_capacity) {
        const List::iterator oldest = std::prev(m_entries.end());
        const auto [from, to] = m_index.equal_range(oldest->hash);
        // Several entries can share the hash, so the one to erase is found by its iterator, before
        // pop_back() invalidates it.
        for (auto it = from; it != to; ++it) {
            if (it->second == oldest) {
                m_index.erase(it);
                break;
            }
        }
        m_entries.pop_back();
    }
    return paragraph;
}

void ParagraphCache::clear()
{
    m_entries.clear();
    m_index.clear();
}

} // namespace tk
