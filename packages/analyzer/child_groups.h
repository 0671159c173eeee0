#pragma once

// The recorded child lines of a document grouped under their parents, as the checks on extra
// children read them.

#include "diagnostics/source_location.h"

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class AnalysisResult;
class QuorlElement;

struct ChildGroup {
    const QuorlElement* parent = nullptr;
    // In document order.
    std::vector<std::pair<std::shared_ptr<QuorlElement>, SourceRange>> children;
};

// Whether a recorded element counts as a child line: not an object parameter, an import, a macro
// definition or a macro call.
[[nodiscard]] bool isChildLine(const QuorlElement& element);

// The recorded child lines grouped by the parent the parse first placed each line under, before
// macro expansion moved a call's lines into its copy of the body.
[[nodiscard]] std::vector<ChildGroup> childGroupsByParsedParent(const AnalysisResult& result);

// The same grouped by tree parent (parents in the order first met; lines without a parent left
// out), except that the lines written under a macro call stay under the call:
// expansion moves them into an element of the call's copy of the body, where they are the call's
// children and not extra children of that element.
[[nodiscard]] std::vector<ChildGroup> childGroupsAsWritten(const AnalysisResult& result);

} // namespace quorl
