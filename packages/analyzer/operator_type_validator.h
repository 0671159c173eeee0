#pragma once

// OperatorTypeValidator: an arithmetic operator with a list or a map on one side (type_mismatch).
// The expression language reads a collection as 0 there, so `items + ['x']` gives a number and
// the list is lost. Reported where the types are plain from the text: a list or map literal, a
// collection-making call (`listOf`, `add`, ...) or a variable declared with a list or map
// literal in the file; `+` only when the other side is no text either (texts join).
//
// Works on the raw text (expression_scan.h). Constant and stateless; any thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class OperatorTypeValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
};

} // namespace quorl
