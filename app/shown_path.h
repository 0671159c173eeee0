#pragma once

// A path as a question to the person shows it, when the path came from someone else (a link that
// any program or web page can send): absolute and cleaned ("a/../b" shown as where it leads, the
// real folder where it exists), on one line, with every character that could make it read as
// something else written as an escape: controls ("\n", "\t", "\u0007"), the marks that reorder
// text (U+202E shown as "\u202E") and other invisible format characters, and the backslash
// itself ("\\"), so that no escape can be faked. A path longer than a question can show keeps its
// beginning and its end with "..." between them.

#include <QString>

namespace quorl {

// At most this many characters of the path are shown, escapes not counted.
inline constexpr qsizetype kShownPathCharacters = 360;

[[nodiscard]] QString shownPath(const QString& path);

} // namespace quorl
