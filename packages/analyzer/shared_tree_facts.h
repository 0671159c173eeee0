#pragma once

// SharedTreeFacts: what several tree validators of one run would each work out from the same
// tree, worked out once, the first time one of them asks. The validators of a run add findings
// but never change the tree or its recorded lines, so what one worked out holds for the next.
// Lives for one run of the tree validators, on the analysing engine's thread.

#include "analyzer/child_groups.h"

#include <optional>
#include <vector>

namespace quorl {

class AnalysisResult;

class SharedTreeFacts {
public:
    explicit SharedTreeFacts(const AnalysisResult& result)
        : m_result(result)
    {}

    // childGroupsAsWritten() of the result.
    [[nodiscard]] const std::vector<ChildGroup>& childGroupsAsWritten();

private:
    const AnalysisResult& m_result;
    std::optional<std::vector<ChildGroup>> m_childGroupsAsWritten;
};

} // namespace quorl
