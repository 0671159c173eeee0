#pragma once

// Turns a brand kit into theme documents, one per theme mode, which the brand-kit service writes
// to "data/theme/brandkit/<mode>.json" of a project that uses the kit.
//
// Pure functions; thread-safe.

#include "project/named_entries.h"

namespace quorl {

class Value;
struct BrandKit;

class BrandKitCompiler {
public:
    // The documents of "light" and then "dark".
    [[nodiscard]] static NamedEntries<Value> compileTheme(const BrandKit& kit);

    // The theme document of one mode. "dark" is the only dark mode; every other mode text is
    // light. Colours take the mode's value, else the other one; text styles and shadows appear
    // under their brand identifiers (brand_identifier.h); a style's line height becomes "height",
    // its ratio to the font size.
    [[nodiscard]] static Value compileMode(const BrandKit& kit, const QString& mode);
};

} // namespace quorl
