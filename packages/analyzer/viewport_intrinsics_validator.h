#pragma once

// ViewportIntrinsicsValidator: a scrolling viewport under an intrinsic-size measurer
// (`IntrinsicHeight`, `IntrinsicWidth`) with no fixed size of that dimension between them; the
// viewport cannot answer, layout throws on every frame (viewport_under_intrinsic).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class ViewportIntrinsicsValidator final : public VocabularyTreeValidator {
public:
    void validate(AnalysisResult& result, const BuilderRegistry& registry) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const BuilderRegistry& registry) const override;
};

} // namespace quorl
