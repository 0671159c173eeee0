#pragma once

// SliverPlacementValidator: a sliver whose parent is not a scroll view
// (sliver_outside_scroll_view); the render protocols do not meet and layout throws.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class SliverPlacementValidator final : public VocabularyTreeValidator {
public:
    void validate(AnalysisResult& result, const BuilderRegistry& registry) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const BuilderRegistry& registry) const override;
};

} // namespace quorl
