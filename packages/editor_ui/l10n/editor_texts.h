#pragma once

// The one source table of the editor's texts (rows in editor_texts.cpp). Private to the
// catalogue.

#include <span>

namespace quorl::editor_texts {

struct TextRow {
    const char16_t* key;
    const char16_t* english;
    const char16_t* russian;
};

// Counted texts: "{n}" stands for the count. A null form falls back to "other" (and "zero" to the
// form the rules choose for 0).
struct PluralRow {
    const char16_t* key;
    const char16_t* englishZero;
    const char16_t* englishOne;
    const char16_t* englishOther;
    const char16_t* russianZero;
    const char16_t* russianOne;
    const char16_t* russianFew;
    const char16_t* russianMany;
    const char16_t* russianOther;
};

[[nodiscard]] std::span<const TextRow> textRows();
[[nodiscard]] std::span<const PluralRow> pluralRows();

} // namespace quorl::editor_texts
