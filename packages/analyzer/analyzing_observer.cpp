#include "analyzer/analyzing_observer.h"

#include "element_parser/markup/element.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quorl {

// ---- ElementPositions

void ElementPositions::reserve(std::size_t count)
{
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    if (slots > m_slots.size())
        grow(slots);
}

std::size_t ElementPositions::firstSlotOf(const QuorlElement* element) const
{
    // Fibonacci hashing of the address: its low bits are alignment, its high bits mostly alike.
    const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(element));
    return std::size_t((address * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
}

std::size_t& ElementPositions::positionFor(const QuorlElement* element)
{
    if (2 * (m_used + 1) > m_slots.size())
        grow(std::max<std::size_t>(16, 2 * m_slots.size()));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = firstSlotOf(element);; index = (index + 1) & mask) {
        Slot& slot = m_slots[index];
        if (slot.element == element)
            return slot.position;
        if (!slot.element) {
            slot.element = element;
            ++m_used;
            return slot.position;
        }
    }
}

std::size_t ElementPositions::find(const QuorlElement* element) const
{
    if (m_slots.empty() || !element)
        return 0;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = firstSlotOf(element);; index = (index + 1) & mask) {
        const Slot& slot = m_slots[index];
        if (slot.element == element)
            return slot.position;
        if (!slot.element)
            return 0;
    }
}

void ElementPositions::grow(std::size_t slots)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    const std::size_t mask = slots - 1;
    for (const Slot& slot : old) {
        if (!slot.element)
            continue;
        std::size_t index = firstSlotOf(slot.element);
        while (m_slots[index].element)
            index = (index + 1) & mask;
        m_slots[index] = slot;
    }
}

// ---- ElementRanges

ElementRanges::~ElementRanges()
{
    // The entries often hold the last references to a long document's elements, which then lie
    // far out of the cache. Fetching a few entries ahead lets the memory arrive while earlier
    // elements are freed, instead of waiting for every element in turn.
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i + kAhead < m_entries.size())
            __builtin_prefetch(m_entries[i + kAhead].element.get());
        m_entries[i].parsedParent.reset();
        m_entries[i].element.reset();
    }
}

void ElementRanges::reserve(std::size_t count)
{
    m_entries.reserve(count);
    m_index.reserve(count);
}

bool ElementRanges::insert(const std::shared_ptr<QuorlElement>& element, ElementSpan span,
                           std::shared_ptr<QuorlElement> parsedParent)
{
    if (!element)
        return false;
    // One look into the index for both the question and the answer: a new element's slot is
    // made here and filled with its position, counted from 1 (0 is the slot just made).
    std::size_t& slot = m_index.positionFor(element.get());
    if (slot != 0)
        return false;
    slot = m_entries.size() + 1;
    m_entries.push_back({element, span, std::move(parsedParent)});
    return true;
}

QuorlElement* ElementRanges::parsedParentOf(const QuorlElement* element) const
{
    const std::size_t position = m_index.find(element);
    return position == 0 ? nullptr : m_entries[position - 1].parsedParent.get();
}

bool ElementRanges::contains(const QuorlElement* element) const
{
    return m_index.find(element) != 0;
}

std::optional<ElementSpan> ElementRanges::find(const QuorlElement* element) const
{
    const std::size_t position = m_index.find(element);
    if (position == 0)
        return std::nullopt;
    return m_entries[position - 1].span;
}

// ---- ParamLineOwners

void ParamLineOwners::insert(int offset, const std::shared_ptr<QuorlElement>& element)
{
    const auto it = m_index.constFind(offset);
    if (it == m_index.constEnd()) {
        m_index.insert(offset, m_entries.size());
        m_entriesOf[element.get()].push_back(m_entries.size());
        m_entries.push_back({offset, element});
        return;
    }
    // The line keeps its place in the order and changes owner.
    const std::size_t position = *it;
    Entry& entry = m_entries[position];
    std::vector<std::size_t>& before = m_entriesOf[entry.element.get()];
    before.erase(std::find(before.begin(), before.end(), position));
    std::vector<std::size_t>& after = m_entriesOf[element.get()];
    after.insert(std::lower_bound(after.begin(), after.end(), position), position);
    entry.element = element;
}

std::vector<int> ParamLineOwners::offsetsOf(const QuorlElement* element) const
{
    std::vector<int> offsets;
    const auto it = m_entriesOf.constFind(element);
    if (it == m_entriesOf.constEnd())
        return offsets;
    offsets.reserve(it->size());
    for (std::size_t position : *it)
        offsets.push_back(m_entries[position].offset);
    return offsets;
}

QuorlElement* ParamLineOwners::find(int offset) const
{
    const auto it = m_index.constFind(offset);
    return it == m_index.constEnd() ? nullptr : m_entries[*it].element.get();
}

// ---- AnalyzingObserver

AnalyzingObserver::AnalyzingObserver()
    : ranges(std::make_shared<ElementRanges>())
    , paramLineOwners(std::make_shared<ParamLineOwners>())
{}

void AnalyzingObserver::onSource(const QString&, const QString&)
{
    // Only the first document of a parse is the analysed one; its imports follow.
    recording = !started;
    started = true;
}

void AnalyzingObserver::onElementParsed(const std::shared_ptr<QuorlElement>& element,
                                        std::int64_t lineStart, std::int64_t lineEnd)
{
    if (!recording || !element)
        return;
    std::shared_ptr<QuorlElement> above = element->sourceParent();
    if (!above && element->parent())
        above = element->parent()->shared_from_this();
    // A later line that adds to an element already met is a parameter continuation line.
    if (!ranges->insert(element, ElementSpan{int(lineStart), int(lineEnd)}, std::move(above)))
        paramLineOwners->insert(int(lineStart), element);
}

void AnalyzingObserver::onTabIndent(std::int64_t position)
{
    if (recording)
        tabIndents.push_back(int(position));
}

void AnalyzingObserver::onOddIndent(std::int64_t position, std::int64_t spaces)
{
    if (recording)
        oddIndents.emplace_back(int(position), int(spaces));
}

void AnalyzingObserver::onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces)
{
    if (recording)
        indentedRoots.emplace_back(int(lineStart), int(spaces));
}

void AnalyzingObserver::onElementUnderObjectParameter(std::int64_t lineStart,
                                                      const QString& parameter)
{
    if (recording)
        elementsUnderObjects.emplace_back(int(lineStart), parameter);
}

void AnalyzingObserver::onMissingImport(const QString& path)
{
    if (!missingImports.contains(path))
        missingImports.append(path);
}

void AnalyzingObserver::onUnresolvedMacro(const QString& name)
{
    if (!unresolvedMacros.contains(name))
        unresolvedMacros.append(name);
}

} // namespace quorl
