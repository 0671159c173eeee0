#pragma once

// Texts made from null-terminated UTF-16 characters, such as the literals code writes as map keys
// (`Value(u"name")`): a text made again from the same address with the same characters is the
// same shared QString as the last time, so that a program building a thousand maps with one
// literal key holds one text instead of a thousand copies, and makes none.
//
// Each thread keeps the last few texts it made, by the address of their characters. A text is
// shared only when the characters at that address are still the same, so a buffer that is
// reused for other characters gets a text of its own, as before. Long texts are always copied:
// the kept texts stay small.
//
// Thread-safe: each thread has texts of its own; the texts are ordinary QStrings.

#include <QString>

namespace quorl {

// The text of `characters` up to the first null, as QString::fromUtf16() makes it; a null pointer
// gives the null text.
[[nodiscard]] QString cachedUtf16Text(const char16_t* characters);

} // namespace quorl
