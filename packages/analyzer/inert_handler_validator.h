#pragma once

// InertHandlerValidator: a tap or change handler whose value expression neither calls nor assigns
// anything, so pressing does nothing (callback_value_expression), such as
// `onPressed:{st == "playing" ? stop : go}`. It compiles a copy of each handler's expression as
// the parser left it, with the names that the element and its ancestors declare read as
// variables, and walks it; so the synchronous entry (which mounts, folding constants) and the
// asynchronous one (which does not) give the same verdict. A handler that does not compile is
// judged by its text. Handlers of the same expression whose scopes answer alike share one
// compile within a validate call.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class InertHandlerValidator final : public TreeValidator {
public:
    void validate(AnalysisResult& result, const DocumentFacts& facts) const override;
    [[nodiscard]] bool judgesParsedTree() const override { return true; }
};

} // namespace quorl
