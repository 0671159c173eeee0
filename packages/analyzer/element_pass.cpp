/*
 * Hands each recorded element to the checks in turn, every check writing to the list at its own
 * index, and finishes the checks once the last element is done; the single-check entry uses the
 * same walk with lists of one.
 */
#include "analyzer/element_pass.h"

#include "analyzer/analysis_result.h"
#include "base/checks.h"
#include "diagnostics/diagnostic.h"

namespace quorl {

void walkElements(const AnalysisResult& result, const std::vector<ElementCheck*>& checks,
                  const std::vector<std::vector<Diagnostic>*>& findings)
{
    HARD_CHECK(checks.size() == findings.size(), u"walkElements: one list of findings per check");
    if (checks.empty())
        return;
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            for (std::size_t k = 0; k < checks.size(); ++k)
                checks[k]->element(element, range, *findings[k]);
        });
    for (std::size_t k = 0; k < checks.size(); ++k)
        checks[k]->finish(*findings[k]);
}

void runElementCheck(AnalysisResult& result, ElementCheck& check)
{
    std::vector<Diagnostic> found;
    walkElements(result, {&check}, {&found});
    // Appended only after the walk, so the diagnostics don't grow while the elements are being
    // read.
    result.diagnostics.insert(result.diagnostics.end(), std::make_move_iterator(found.begin()),
                              std::make_move_iterator(found.end()));
}

} // namespace quorl
