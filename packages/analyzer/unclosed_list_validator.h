#pragma once

// UnclosedListValidator: the list and map literals (`[...]`) of markup lines that do not give a
// list. The parser reads a collection literal within its line and drops an unclosed one with the
// rest of the line, so the parameter disappears without a word (unclosed_list); a brace
// expression among its items makes the whole value that expression's result (expression_in_list:
// `[{"t": "a"}]` is no list of one map).
//
// Works on the raw text; brace expressions and strings are passed over (a brace expression may
// go on over several lines and closes its own brackets). Constant and stateless; any thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class UnclosedListValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
    // A line check.
    [[nodiscard]] std::unique_ptr<LineCheck> lineCheck(const SourceText& text) const override;
};

} // namespace quorl
