#pragma once

// Markup documents for benchmarks, the same on every run.

#include <QString>

namespace quorl::bench {

// A page of six-line sections, each a column with a text, a row of an icon and an interpolated
// label, and a button with a callback; section N begins with "Column ... // section N". As many
// sections as fit in `lines` lines (5,000 lines are about 200 KB).
[[nodiscard]] QString generatedMarkupDocument(int lines);

} // namespace quorl::bench
