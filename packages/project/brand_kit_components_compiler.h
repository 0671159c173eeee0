#pragma once

// Turns a brand kit into the markup file of macros that a project using the kit gets as
// "quorl/_brand.quorl": one @Text.<style> macro per text style, one @Shadow.<name> macro per
// shadow, then the kit's authored components. The macros read their values from the compiled
// theme ($theme.textStyle.<style>..., $theme.shadows.<name>...), under the same brand identifiers
// (brand_identifier.h) that the theme compiler uses.
//
// Pure functions; thread-safe.

#include <QString>

namespace quorl {

struct BrandKit;

class BrandKitComponentsCompiler {
public:
    // Whether the kit has a text style, a shadow or a component, and so a macro file.
    [[nodiscard]] static bool hasContent(const BrandKit& kit);

    // The macro file's text without a final line break (the writer appends one); the empty text
    // when the kit has no content.
    [[nodiscard]] static QString compile(const BrandKit& kit);
};

} // namespace quorl
