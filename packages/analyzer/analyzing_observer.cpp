#include "analyzer/analyzing_observer.h"

#include "element_parser/markup/element.h"

#include <algorithm>

namespace quorl {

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
    m_index.reserve(qsizetype(count));
}

bool ElementRanges::insert(const std::shared_ptr<QuorlElement>& element, ElementSpan span,
                           std::shared_ptr<QuorlElement> parsedParent)
{
    if (!element)
        return false;
    // One look into the index for both the question and the answer: a new element's slot is
    // made here and filled with its position, counted from 1 (0 is the slot just made).
    std::size_t& slot = m_index[element.get()];
    if (slot != 0)
        return false;
    slot = m_entries.size() + 1;
    m_entries.push_back({element, span, std::move(parsedParent)});
    return true;
}

QuorlElement* ElementRanges::parsedParentOf(const QuorlElement* element) const
{
    const auto it = m_index.constFind(element);
    return it == m_index.constEnd() ? nullptr : m_entries[*it - 1].parsedParent.get();
}

bool ElementRanges::contains(const QuorlElement* element) const
{
    return m_index.contains(element);
}

std::optional<ElementSpan> ElementRanges::find(const QuorlElement* element) const
{
    const auto it = m_index.constFind(element);
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_entries[*it - 1].span;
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
