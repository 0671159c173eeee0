#pragma once

// Short texts that a page repeats all through it (an expression's names, operators and digits,
// the heads of "$" references, object parameter names): a small table per thread of the texts
// last made, one slot per hash, lets a text share the one made for the same characters before
// instead of taking one of its own. The texts may be shared between threads; the table is not.

#include <QString>
#include <QStringView>

namespace quorl {

// The longest text the table keeps.
inline constexpr qsizetype kMaxRecentText = 32;

// A text of the characters, shared with the one the table still holds for them. 1 to
// kMaxRecentText characters; others get a text of their own.
[[nodiscard]] QString recentText(QStringView characters);

// The text's characters from `from` on, as text.mid(from) gives them; a short result comes from
// recentText.
[[nodiscard]] QString recentTextFrom(const QString& text, qsizetype from);

} // namespace quorl
