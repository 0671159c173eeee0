#pragma once

// The web builders that give one child a size: the SizedBox family, constraints, aspect ratio,
// fractions, intrinsic sizes and scaling to fit.

#include "web_render/builder_declarations.h"

#include <QString>

namespace quorl {

class WebNode;
class WebNodeArena;

// The box of the SizedBox family: the sizes that are not empty, and a one-cell grid that
// stretches the child over a set size. The box fills an axis its child fills and it leaves
// unsized.
[[nodiscard]] WebNode* sizedBox(WebNodeArena& nodes, const QString& width, const QString& height,
                                WebNode* child);

QUORL_DECLARE_WEB_WIDGET_BUILDER(SizedBoxWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(SizedBoxExpandWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(SizedBoxShrinkWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(SizedBoxSquareWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(ConstrainedBoxWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(AspectRatioWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(FractionallySizedBoxWebBuilder);
// The limits apply only to an unbounded parent, which a page never is: the box is a plain
// wrapper.
QUORL_DECLARE_WEB_WIDGET_BUILDER(LimitedBoxWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(UnconstrainedBoxWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(OverflowBoxWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(IntrinsicWidthWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(IntrinsicHeightWebBuilder);
// Scaling to fit happens in the browser: the box is marked, and the page's fit script scales the
// child once it is laid out.
QUORL_DECLARE_WEB_WIDGET_BUILDER(FittedBoxWebBuilder);

} // namespace quorl
