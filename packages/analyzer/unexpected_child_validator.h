#pragma once

// UnexpectedChildValidator: a line written under an element that draws no child (Text, Divider,
// Switch), which renders nothing and says nothing (unexpected_child). The lines of a macro call
// are the call's children, and a child whose id names one of the parent's slots is that slot's,
// so neither is judged here.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class UnexpectedChildValidator final : public VocabularyTreeValidator {
public:
    void validate(AnalysisResult& result, const BuilderRegistry& registry) const override;
    // Reads the child groups from `shared`.
    void validateSharing(AnalysisResult& result, const BuilderRegistry& registry,
                         SharedTreeFacts& shared) const override;
};

} // namespace quorl
