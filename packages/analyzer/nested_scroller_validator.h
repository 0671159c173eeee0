#pragma once

// NestedScrollerValidator: a scrolling viewport inside another that scrolls the same way; the
// inner one takes the wheel (nested_scroller). A scroller with `physics:never` does not scroll.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class NestedScrollerValidator final : public VocabularyTreeValidator {
public:
    void validate(AnalysisResult& result, const BuilderRegistry& registry) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const BuilderRegistry& registry) const override;
};

} // namespace quorl
