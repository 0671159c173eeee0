#pragma once

// NullAsStringValidator: a comparison with the quoted text "null" inside a brace expression,
// which is always false because `null` is a literal in expressions (null_as_string). Raw text;
// constant and stateless.

#include "analyzer/validator_chain.h"

namespace quorl {

class NullAsStringValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
};

} // namespace quorl
