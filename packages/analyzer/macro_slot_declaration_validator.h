#pragma once

// MacroSlotDeclarationValidator: a top-level `@Macros Name` line, the template slot of
// `*Repeat`/`itemBuilder` written where a macro declaration `@Name` belongs
// (macro_slot_as_declaration). Reads the source lines only.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class MacroSlotDeclarationValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
    // A line check.
    [[nodiscard]] std::unique_ptr<LineCheck> lineCheck(const SourceText& text) const override;
};

} // namespace quorl
