#pragma once

// The web builders of rows, columns and their flex children: flexbox containers whose children
// say through their fill and flex flags whether they want the full width or height and whether
// they may grow or shrink.

#include "web_render/builder_declarations.h"

#include <QString>

#include <vector>

namespace quorl {

class QuorlElement;
class WebNode;
class WebNodeArena;

// The flex container of a Row, Column or Flex; `direction` is "row" or "column". Adjusts the
// children's flex, minimum size, cross size and self-alignment for the container.
[[nodiscard]] WebNode* flex(WebNodeArena& nodes, const QuorlElement& element,
                            const std::vector<WebNode*>& children, const QString& direction);

// The nodes that act as flex items for `node`: through a "display: contents" node, its
// children's flex targets in order; otherwise the node itself.
[[nodiscard]] std::vector<WebNode*> flexTargets(WebNode* node);

QUORL_DECLARE_WEB_MULTI_BUILDER(RowWebBuilder);
QUORL_DECLARE_WEB_MULTI_BUILDER(ColumnWebBuilder);
// Reached by direct register lookups (style probes); the compiler builds Flex elements itself.
QUORL_DECLARE_WEB_MULTI_BUILDER(FlexWebBuilder);
QUORL_DECLARE_WEB_MULTI_BUILDER(WrapWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(ExpandedWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(FlexibleWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(SpacerWebBuilder);

} // namespace quorl
