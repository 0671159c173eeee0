#pragma once

// VisibilityInsteadOfIfValidator: `if:` on a root element, where no parent acts on it
// (if_on_root), and a `Visibility` that keeps nothing of its child among siblings, where it still
// takes a place in the run and `if:` is what was meant (visibility_instead_of_if).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class VisibilityInsteadOfIfValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
