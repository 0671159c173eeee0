#pragma once

// The parts of a page's stylesheet that do not depend on single nodes' serialisation: the base
// reset every page carries, the media bands of the size classes, and the media-query and
// container-query rules of nodes that got such styles (they select their node by its id).

#include "web_render/web_ambient.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class WebNode;

// The reset and typographic defaults of every page; the body font family goes before the
// system font stack when there is one.
[[nodiscard]] QString baseResetCss(const std::optional<QString>& bodyFontFamily);

struct MediaBand {
    QString cls;
    QString query;
};

// One band per size class except the widest (which needs no query), narrow to wide:
// compact 0, medium 600, expanded 840 give "@media (max-width: 599.98px)" and
// "@media (min-width: 600px) and (max-width: 839.98px)".
[[nodiscard]] std::vector<MediaBand> mediaBands(const QuorlWebAmbient::Breakpoints& breakpoints);

// "@container (condition) { #rN { p: v; ... } }" per condition, for the nodes with an id.
void emitContainerStyleCss(const std::vector<const WebNode*>& nodes, QString& css);
// "query { #rN { p: v; ... } }" per media query, for the nodes with an id.
void emitMediaStyleCss(const std::vector<const WebNode*>& nodes, QString& css);

// The nodes of the tree that carry container styles (or media styles), in document order.
[[nodiscard]] std::vector<const WebNode*> nodesWithContainerStyles(const WebNode& root);
[[nodiscard]] std::vector<const WebNode*> nodesWithMediaStyles(const WebNode& root);

} // namespace quorl
