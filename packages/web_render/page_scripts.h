#pragma once

// The page-wide utility scripts a page gets behind its client script when its tree needs them:
// code block tools, enter-key field navigation, the ink ripple, static toggles, in-page anchors,
// the aspect fixer of round dots and fit boxes.

#include <QString>

#include <optional>

namespace quorl {

class WebNode;

// `script` with every needed utility script joined to it by a line break, in the fixed order.
// The code tools speak the language of `locale`.
[[nodiscard]] QString withPageUtilityScripts(const WebNode& root, QString script, bool hasAnchors,
                                             bool hasRoundDots = false,
                                             const std::optional<QString>& locale = {});

} // namespace quorl
