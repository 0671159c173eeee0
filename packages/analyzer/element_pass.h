#pragma once

// The one walk over the recorded elements of a document that feeds every element check of a run
// of the tree validators: the elements and their ranges are read once, instead of by every check
// on a walk of its own (each walk works out every element's range from its offsets again).

#include "diagnostics/source_location.h"

#include <memory>
#include <vector>

namespace quorl {

class AnalysisResult;
class QuorlElement;
struct Diagnostic;

// One element check's pass over one document: handed every recorded element with its range, in
// the order AnalysisResult::forEachElement gives them, then told the walk is over. It appends its
// findings to the list it is given, always the same list for one pass, and changes nothing else.
class ElementCheck {
public:
    virtual ~ElementCheck() = default;
    virtual void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                         std::vector<Diagnostic>& findings) = 0;
    virtual void finish(std::vector<Diagnostic>& findings) { (void)findings; }
};

// Walks the recorded elements of `result` once, handing each to every check with that check's
// own list of findings (`findings[k]` for `checks[k]`), then finishes every check in order.
void walkElements(const AnalysisResult& result, const std::vector<ElementCheck*>& checks,
                  const std::vector<std::vector<Diagnostic>*>& findings);

// Runs one check on its own walk and appends its findings to the result's.
void runElementCheck(AnalysisResult& result, ElementCheck& check);

} // namespace quorl
