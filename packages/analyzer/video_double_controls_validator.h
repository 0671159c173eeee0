#pragma once

// VideoDoubleControlsValidator: a `Video` that draws its own controls while the overlay inside
// it drives the video through its command outputs (`play`, `pause`, `seek`) with buttons of its
// own (video_double_controls). Reads both forms of an output: the `@name` text before mounting
// and the variable after.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class VideoDoubleControlsValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
