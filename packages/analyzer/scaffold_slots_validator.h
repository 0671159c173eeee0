#pragma once

// ScaffoldSlotsValidator: a direct child of a `Scaffold` that belongs in one of its slots (an
// `AppBar`, a `Drawer`, ...) but has no `id:`, so it becomes the body and hides the page
// (scaffold_slot_untagged).
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class ScaffoldSlotsValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
