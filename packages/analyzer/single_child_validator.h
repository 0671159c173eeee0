#pragma once

// SingleChildValidator: a second child under an element that takes one. A top-level macro
// declaration with several body roots draws nothing at all (macro_several_roots); a view that
// takes one child renders only the first (dropped_child).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class SingleChildValidator final : public VocabularyTreeValidator {
public:
    void validate(AnalysisResult& result, const BuilderRegistry& registry) const override;
    // Reads the child groups from `shared`.
    void validateSharing(AnalysisResult& result, const BuilderRegistry& registry,
                         SharedTreeFacts& shared) const override;
};

} // namespace quorl
