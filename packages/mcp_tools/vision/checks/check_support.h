#pragma once

// What the screen checks share: a node's rectangle, the number texts their messages write, and
// the one way a finding is made.

#include "mcp_tools/vision/finding.h"

#include <cstdint>

namespace quorl::screen_checks {

// A sized node's box (x, y, x + width, y + height) in whole logical pixels.
struct NodeRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// The node's box; a missing width or height counts as 0.
[[nodiscard]] NodeRect rectOf(const ScreenFactNode& node);

// Without decimals when whole, else the shortest decimal that reads back ("12", "2.5").
[[nodiscard]] QString numberText(double value);

// "e" and the node's id ("e12").
[[nodiscard]] QString elementId(const ScreenFactNode& node);

[[nodiscard]] Finding makeFinding(const QString& check, DiagnosticSeverity severity,
                                  const ScreenFactNode& node, QString message, QString messageRu);

} // namespace quorl::screen_checks
