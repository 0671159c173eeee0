#pragma once

// The escapes of quoted text, shared by markup literals and the text pieces of interpolated
// strings in expressions.

#include <QString>

namespace quorl {

// Resolves the escapes of a quoted value: \" \' \\ give the second character, \n a line feed;
// any other backslash is kept as it is.
[[nodiscard]] QString quorlUnescapeValue(const QString& text);

} // namespace quorl
