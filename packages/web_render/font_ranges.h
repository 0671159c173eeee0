#pragma once

// The Unicode chunks in which web fonts are cut: one "@font-face" rule per font and chunk, so a
// browser loads only the chunks a page's text needs.

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace quorl {

struct WebFontRange {
    QString name;
    // Inclusive code point ranges.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;

    // The ranges for a "unicode-range" descriptor: "U+" and upper-case hex of at least four
    // digits, "-" and the last code point when it differs from the first; joined by ", ".
    [[nodiscard]] QString css() const;
};

// "latin", "latin-ext", "cyrillic", "cyrillic-ext", "greek", "greek-ext", "symbols", then "rest",
// which holds every code point outside the seven (surrogates left out).
[[nodiscard]] const std::vector<WebFontRange>& webFontRanges();
// The css() of each of webFontRanges(), in the same order, written once: every page's font
// rules carry them.
[[nodiscard]] const std::vector<QString>& webFontRangesCss();

} // namespace quorl
