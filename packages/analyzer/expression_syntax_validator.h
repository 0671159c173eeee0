#pragma once

// ExpressionSyntaxValidator: a brace expression that the expression engine cannot read as written
// (`{count ? 1 : }`, `{count +* 2}`, `{max(count, )}`), and a brace or a quote that is never
// closed, which swallows every line after it (parse_error, error). The finding stands where the
// fault is and says what was expected there; one finding per expression. Works on the raw text, so
// it also sees the expressions of elements that failed to parse.
//
// Constant and stateless; any thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class ExpressionSyntaxValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
};

} // namespace quorl
