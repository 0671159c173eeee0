#pragma once

// MacroCallValidator: calls `$Name` of a macro that the same document declares (`@Name` at the
// start of a line) checked against the declaration: positional arguments past the declared ones
// (macro_positional_arg), arguments the macro does not accept (macro_unknown_arg), literal
// arguments of another type than the declared default (macro_arg_type), and calls with more than
// one child (macro_call_children).
//
// Expansion copies a call's content into the expansion element, so the calls are read as the
// parser first recorded them: the recorded elements with their own parameters, and children
// grouped under the line they were indented under.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class MacroCallValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
};

} // namespace quorl
