#pragma once

// UnclosedListValidator: a list or map literal (`[`) that its line does not close
// (unclosed_list). The parser reads a collection literal within its line and drops an unclosed
// one with the rest of the line, so the parameter disappears without a word.
//
// Works on the raw text; brace expressions and strings are passed over (a brace expression may
// go on over several lines and closes its own brackets). Constant and stateless; any thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class UnclosedListValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
};

} // namespace quorl
