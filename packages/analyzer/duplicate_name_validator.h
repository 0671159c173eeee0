#pragma once

// DuplicateNameValidator: two `Storage` (or `Records`) elements that bind one key to different
// variables (duplicate_storage_key), found at the second use with the line of the first. A key
// names one stored value for the whole app, so each write replaces the other's data (binding one
// variable in two places, which shares it on purpose, is fine). Sibling ids are
// DuplicateIdValidator's.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class DuplicateNameValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
