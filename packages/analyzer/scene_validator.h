#pragma once

// SceneValidator: motion scenes that render without a failure but give a wrong or empty film:
// layers that never play, keys that are never reached or silently replace each other, path
// tracks with written moments, clocks missing or doubled, and sizes written in pixels where the
// scene measures in fractions of the frame.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class SceneValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
