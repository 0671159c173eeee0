#pragma once

// AuthorWebValidator: page-authoring elements whose failures show on a published page: a
// third-party `Script` without consent, a `Captcha` or `Assistant` whose outputs nothing inside
// can see or that never sends, and an `HtmlEmbed` that can read the signed-in visitor's session
// or has no height.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class AuthorWebValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
