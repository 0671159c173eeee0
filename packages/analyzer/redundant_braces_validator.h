#pragma once

// RedundantBracesValidator: a brace expression that only reads a variable path (`Text {name}`),
// where the shorter `$name` form says the same (redundant_braces, a hint). Raw text; constant and
// stateless.

#include "analyzer/validator_chain.h"

namespace quorl {

class RedundantBracesValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
};

} // namespace quorl
