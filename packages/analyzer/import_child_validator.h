#pragma once

// ImportChildValidator: lines indented under an `import` line, which takes no children, so they
// never render (import_child); often a note written with `#` instead of `//`. Reads the source
// lines only.
//
// Constant and stateless; used on the analysing engine's thread.

#include "analyzer/validator_chain.h"

namespace quorl {

class ImportChildValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
    // A line check.
    [[nodiscard]] std::unique_ptr<LineCheck> lineCheck(const SourceText& text) const override;
};

} // namespace quorl
