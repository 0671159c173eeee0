#pragma once

// AnalysisResult: the analysis of one markup document: the parsed root, the source map, the
// element ranges and parameter-line owners the parser recorded, and the diagnostics the checks
// append to in place. Copies share the root, the map and the tables; withDiagnostics gives a copy
// with another diagnostics list.
//
// AnalyzingParser parses one document with positions (no imports) into an AnalyzingObserver.
// Used on the analysing engine's thread.

#include "analyzer/analyzing_observer.h"
#include "diagnostics/diagnostic.h"
#include "diagnostics/source_map.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlRootElement;

class AnalysisResult {
public:
    AnalysisResult(std::shared_ptr<ElementRanges> ranges, std::shared_ptr<QuorlRootElement> root,
                   SourceMap sourceMap, std::vector<Diagnostic> diagnostics = {},
                   std::shared_ptr<ParamLineOwners> paramLineOwners = nullptr);

    [[nodiscard]] const std::shared_ptr<QuorlRootElement>& root() const { return m_root; }
    [[nodiscard]] const SourceMap& sourceMap() const { return m_sourceMap; }
    [[nodiscard]] const ElementRanges& ranges() const { return *m_ranges; }
    [[nodiscard]] const std::shared_ptr<ElementRanges>& rangesRef() const { return m_ranges; }
    [[nodiscard]] const ParamLineOwners& paramLineOwners() const { return *m_paramLineOwners; }

    // The checks append here.
    std::vector<Diagnostic> diagnostics;

    [[nodiscard]] AnalysisResult withDiagnostics(std::vector<Diagnostic> diagnostics) const;

    [[nodiscard]] SourceLocation locationForOffset(int offset) const;
    // The element's recorded range, or none (expansion copies, elements of imported documents).
    [[nodiscard]] std::optional<SourceRange> rangeOfElement(const QuorlElement* element) const;
    // Calls `visit` for each recorded element with its range, in source order.
    void forEachElement(const std::function<void(const std::shared_ptr<QuorlElement>&,
                                                 const SourceRange&)>& visit) const;
    // The same walk over the recorded entries, for checks that read an entry's parsed parent.
    void forEachEntry(
        const std::function<void(const ElementRanges::Entry&, const SourceRange&)>& visit) const;
    // The innermost recorded element whose range holds the offset (start <= offset < end; among
    // equal lengths the earliest recorded), or null.
    [[nodiscard]] QuorlElement* elementAtOffset(int offset) const;
    // The element owning the parameter continuation line on which `offset` lies, or null.
    [[nodiscard]] QuorlElement* ownerElementForLine(int offset) const;
    // Whether a parameter line of exactly this element lies on the 0-based line.
    [[nodiscard]] bool isParamLineOfElement(int line, const QuorlElement* element) const;
    // The offsets of the element's parameter lines, in insertion order.
    [[nodiscard]] std::vector<int> paramLineOffsetsOf(const QuorlElement* element) const;

private:
    using EntryRanges = std::vector<SourceRange>;

    AnalysisResult(std::shared_ptr<ElementRanges> ranges, std::shared_ptr<QuorlRootElement> root,
                   SourceMap sourceMap, std::vector<Diagnostic> diagnostics,
                   std::shared_ptr<ParamLineOwners> paramLineOwners,
                   std::shared_ptr<const EntryRanges> entryRanges);

    std::shared_ptr<ElementRanges> m_ranges;
    std::shared_ptr<QuorlRootElement> m_root;
    SourceMap m_sourceMap;
    std::shared_ptr<ParamLineOwners> m_paramLineOwners;
    // The range of each entry recorded when the result was made, in entry order: every check
    // walks the entries, and each would otherwise look up the lines of every span again. Shared
    // by copies; never changed after it is made.
    std::shared_ptr<const EntryRanges> m_entryRanges;
};

class AnalyzingParser {
public:
    // Parses synchronously without imports into `into` (a fresh observer when null) and returns a
    // result over its tables with an empty diagnostics list.
    [[nodiscard]] static AnalysisResult parse(const QString& source,
                                              AnalyzingObserver* into = nullptr);
};

} // namespace quorl
