#pragma once

// The page-wide utility scripts a page gets behind its client script when its tree needs them:
// enter-key field navigation, the ink ripple, static toggles, in-page anchors and fit boxes.

#include <QString>

namespace quorl {

class WebNode;

// `script` with every needed utility script joined to it by a line break, in the fixed order.
[[nodiscard]] QString withPageUtilityScripts(const WebNode& root, QString script, bool hasAnchors);

} // namespace quorl
