#pragma once

// BorderStyleValidator: border styles on a `#decoration`/`#foregroundDecoration` border that the
// renderer does not know (unknown_border_style; anything but `none` draws solid), and a dashed
// style on a border that draws each edge on its own, where it falls back to solid
// (dashed_on_edge_border).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class BorderStyleValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
