#pragma once

// DuplicateNameValidator: two names of one document that should differ and do not, each found
// at the second use with the line of the first:
// - duplicate_id: two children of one element with the same `id:`. Slots, lifecycle children and
//   declared dialogs are picked by id, so the second is never the one shown or opened.
// - duplicate_storage_key: two `Storage` (or `Records`) elements that bind one key to different
//   variables. A key names one stored value for the whole app, so each write replaces the
//   other's data (binding one variable in two places, which shares it on purpose, is fine).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class DuplicateNameValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
