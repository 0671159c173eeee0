#pragma once

// LifecycleSlotsValidator: an asynchronous data source (`JsonData`, `HttpData`, a variant
// container) that publishes `data:@name` which its subtree reads, without `id:loading`/`error`/
// `ready` children; on the frame before the data arrives the subtree reads null
// (lifecycle_slots_suggested). Reads of the data that only drive a `*Repeat` do not count: a
// repeat over nothing draws nothing.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class LifecycleSlotsValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
