#pragma once

// ChildSlotValidator: the word `child` at the end of a `#`-object line, where it is no slot and
// the caller's subtree is dropped whole (child_on_object). Reads the source lines only.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class ChildSlotValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
    // A line check.
    [[nodiscard]] std::unique_ptr<LineCheck> lineCheck(const SourceText& text) const override;
};

} // namespace quorl
