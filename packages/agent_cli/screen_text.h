#pragma once

// Small text helpers for matching the agent CLI's screen, which wraps and spaces out its texts.

#include <QString>

namespace quorl {

// The text with every whitespace character removed.
[[nodiscard]] QString withoutWhitespace(QStringView text);

} // namespace quorl
