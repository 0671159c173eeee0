#pragma once

// FlatInterpolationValidator: a `{x}` or `${x}` hole inside a plain quoted string, which is shown
// literally because only template strings (a quoted string directly after "$") interpolate
// (flat_interpolation). Raw text; constant and stateless.

#include "analyzer/validator_chain.h"

class QRegularExpression;

namespace quorl {

// A `{x}` or `${x}` hole: what a plain string shows literally instead of interpolating. The
// screen checks look for the same pattern in rendered texts.
[[nodiscard]] const QRegularExpression& flatInterpolationHole();

class FlatInterpolationValidator final : public SourceTextValidator {
public:
    void validate(const SourceText& text, std::vector<Diagnostic>& diagnostics) const override;
    // A scan of the text alone.
    [[nodiscard]] bool runsOffEngine() const override { return true; }
};

} // namespace quorl
