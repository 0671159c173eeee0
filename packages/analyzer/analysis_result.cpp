#include "analyzer/analysis_result.h"

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

namespace quorl {

namespace {

const std::shared_ptr<ParamLineOwners>& sharedEmptyParamLineOwners()
{
    // Shared by every result made without owners; nothing writes to it.
    static const std::shared_ptr<ParamLineOwners> empty = std::make_shared<ParamLineOwners>();
    return empty;
}

// The element's own fields that the checks read first.
void prefetchElement(const QuorlElement& element)
{
    __builtin_prefetch(&element);
    __builtin_prefetch(&element.name());
    __builtin_prefetch(&element.params());
}

// What the element's name and parameters point at; the element itself should be in the cache.
void prefetchElementData(const QuorlElement& element)
{
    __builtin_prefetch(element.name().constData());
    if (!element.params().empty())
        __builtin_prefetch(&element.params().at(0));
}

// The element span as a range, as SourceMap::rangeOf gives it, asking the index once for the
// start and, when the end lies on another line, once more: the walks convert every span.
SourceRange rangeOfSpan(const LineIndex& lines, const ElementSpan& span)
{
    const QList<int>& starts = lines.lineStarts();
    const int startLine = lines.lineOf(span.start);
    const bool endOnStartLine = span.end >= span.start && (startLine + 1 == lines.lineCount() ||
                                                           span.end < starts[startLine + 1]);
    const int endLine = endOnStartLine ? startLine : lines.lineOf(span.end);
    return SourceRange{SourceLocation{span.start, startLine, span.start - starts[startLine]},
                       SourceLocation{span.end, endLine, span.end - starts[endLine]}};
}

// Every check walks all elements, and the elements of a long document lie out of the cache.
// The walk asks for the memory of the elements a few entries ahead, in two steps (first the
// element, then what its name and parameters point at), so that it arrives while the checks are
// busy with the current one.
// The ranges are those the result made of its entries; an entry recorded after that (a table
// filled by hand after the result was made) has its range made as it is met.
template <class Visit>
void walkEntries(const ElementRanges& ranges, const std::vector<SourceRange>& made,
                 const LineIndex& lines, const Visit& visit)
{
    constexpr std::size_t kAhead = 4;
    const std::vector<ElementRanges::Entry>& entries = ranges.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 2 * kAhead < entries.size())
            prefetchElement(*entries[i + 2 * kAhead].element);
        if (i + kAhead < entries.size())
            prefetchElementData(*entries[i + kAhead].element);
        const ElementRanges::Entry& entry = entries[i];
        if (i < made.size())
            visit(entry, made[i]);
        else
            visit(entry, rangeOfSpan(lines, entry.span));
    }
}

std::shared_ptr<const std::vector<SourceRange>> rangesOfEntries(const ElementRanges& ranges,
                                                                const LineIndex& lines)
{
    auto made = std::make_shared<std::vector<SourceRange>>();
    made->reserve(ranges.size());
    for (const ElementRanges::Entry& entry : ranges.entries())
        made->push_back(rangeOfSpan(lines, entry.span));
    return made;
}

} // namespace

AnalysisResult::AnalysisResult(std::shared_ptr<ElementRanges> ranges,
                               std::shared_ptr<QuorlRootElement> root, SourceMap sourceMap,
                               std::vector<Diagnostic> diagnostics,
                               std::shared_ptr<ParamLineOwners> paramLineOwners)
    : AnalysisResult(std::move(ranges), std::move(root), std::move(sourceMap),
                     std::move(diagnostics), std::move(paramLineOwners), nullptr)
{}

AnalysisResult::AnalysisResult(std::shared_ptr<ElementRanges> ranges,
                               std::shared_ptr<QuorlRootElement> root, SourceMap sourceMap,
                               std::vector<Diagnostic> diagnostics,
                               std::shared_ptr<ParamLineOwners> paramLineOwners,
                               std::shared_ptr<const EntryRanges> entryRanges)
    : diagnostics(std::move(diagnostics))
    , m_ranges(ranges ? std::move(ranges) : std::make_shared<ElementRanges>())
    , m_root(std::move(root))
    , m_sourceMap(std::move(sourceMap))
    , m_paramLineOwners(paramLineOwners ? std::move(paramLineOwners) : sharedEmptyParamLineOwners())
    , m_entryRanges(entryRanges ? std::move(entryRanges)
                                : rangesOfEntries(*m_ranges, m_sourceMap.lineIndex()))
{}

AnalysisResult AnalysisResult::withDiagnostics(std::vector<Diagnostic> diagnostics) const
{
    return AnalysisResult(m_ranges, m_root, m_sourceMap, std::move(diagnostics), m_paramLineOwners,
                          m_entryRanges);
}

SourceLocation AnalysisResult::locationForOffset(int offset) const
{
    return m_sourceMap.locationForOffset(offset);
}

std::optional<SourceRange> AnalysisResult::rangeOfElement(const QuorlElement* element) const
{
    const std::optional<ElementSpan> span = m_ranges->find(element);
    if (!span)
        return std::nullopt;
    return m_sourceMap.rangeOf(span->start, span->end);
}

void AnalysisResult::forEachElement(const std::function<void(const std::shared_ptr<QuorlElement>&,
                                                             const SourceRange&)>& visit) const
{
    walkEntries(*m_ranges, *m_entryRanges, m_sourceMap.lineIndex(),
                [&visit](const ElementRanges::Entry& entry, const SourceRange& range) {
                    visit(entry.element, range);
                });
}

void AnalysisResult::forEachEntry(
    const std::function<void(const ElementRanges::Entry&, const SourceRange&)>& visit) const
{
    walkEntries(*m_ranges, *m_entryRanges, m_sourceMap.lineIndex(), visit);
}

QuorlElement* AnalysisResult::elementAtOffset(int offset) const
{
    QuorlElement* best = nullptr;
    int bestLength = 0;
    for (const ElementRanges::Entry& entry : m_ranges->entries()) {
        const ElementSpan& span = entry.span;
        if (offset < span.start || offset >= span.end)
            continue;
        const int length = span.end - span.start;
        // Only a strictly shorter range replaces the kept one: the earliest recorded wins ties.
        if (!best || length < bestLength) {
            best = entry.element.get();
            bestLength = length;
        }
    }
    return best;
}

QuorlElement* AnalysisResult::ownerElementForLine(int offset) const
{
    const int line = m_sourceMap.lineOfOffset(offset);
    for (const ParamLineOwners::Entry& entry : m_paramLineOwners->entries()) {
        if (m_sourceMap.lineOfOffset(entry.offset) == line)
            return entry.element.get();
    }
    return nullptr;
}

bool AnalysisResult::isParamLineOfElement(int line, const QuorlElement* element) const
{
    for (int offset : m_paramLineOwners->offsetsOf(element)) {
        if (m_sourceMap.lineOfOffset(offset) == line)
            return true;
    }
    return false;
}

std::vector<int> AnalysisResult::paramLineOffsetsOf(const QuorlElement* element) const
{
    return m_paramLineOwners->offsetsOf(element);
}

// ---- AnalyzingParser

AnalysisResult AnalyzingParser::parse(const QString& source, AnalyzingObserver* into)
{
    SourceMap sourceMap = SourceMap::fromString(source);
    AnalyzingObserver fresh;
    AnalyzingObserver* observer = into ? into : &fresh;
    // About one element a line: room for them all at once.
    observer->ranges->reserve(std::size_t(sourceMap.lineCount()));
    QuorlParseOptions options;
    options.observer = observer;
    std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(source, options);
    return AnalysisResult(observer->ranges, std::move(root), std::move(sourceMap), {},
                          observer->paramLineOwners);
}

} // namespace quorl
