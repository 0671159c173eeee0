#pragma once

// DuplicateIdValidator: two children of one element with the same `id:` (duplicate_id), found at
// the second with the line of the first. Slots, lifecycle children and declared dialogs are
// picked by id, so the second is never the one shown or opened. Ids the parent reads once per
// child are no finding: a slot the vocabulary marks repeated (an app bar's `action`s) and the
// children a child parameter is read from (a navigation bar's `item`s).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class DuplicateIdValidator final : public VocabularyTreeValidator {
public:
    void validate(AnalysisResult& result, const BuilderRegistry& registry) const override;
    // An element check.
    [[nodiscard]] std::unique_ptr<ElementCheck>
    elementCheck(const AnalysisResult& result, const BuilderRegistry& registry) const override;
};

} // namespace quorl
