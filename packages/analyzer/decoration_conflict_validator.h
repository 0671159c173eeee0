#pragma once

// DecorationConflictValidator: a decoration that sets both a fill `color` and a `#gradient`;
// the gradient paints and the colour is dropped without a word
// (decoration_color_and_gradient).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class DecorationConflictValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
