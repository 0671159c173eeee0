#pragma once

// The web builders of lists, grids, slivers and scroll views. A list or grid becomes a "ul" whose
// items are "li" (laid out with flexbox or grid), a single-child scroll view a scrolling "div",
// and the slivers of a custom scroll view plain boxes of that scroll view's flex column.
//
// An item keeps what it is when renaming it would break it: only a generic box ("div") whose tag
// nobody chose becomes the "li" itself; a link, a button, an image, a nested list or any node with
// a chosen tag is wrapped in an "li" instead, which then carries the item's sizing.
//
// Builders are constant and stateless (see web_builder.h); none of them sets fill flags.

#include "web_render/web_builder.h"

namespace quorl {

class ListViewWebBuilder final : public WebMultiBuilder {
public:
    using WebMultiBuilder::WebMultiBuilder;
    QString className() const override { return QStringLiteral("ListViewWebBuilder"); }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element,
                   const std::vector<WebNode*>& children) const override;
};

class GridViewWebBuilder final : public WebMultiBuilder {
public:
    using WebMultiBuilder::WebMultiBuilder;
    QString className() const override { return QStringLiteral("GridViewWebBuilder"); }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element,
                   const std::vector<WebNode*>& children) const override;
};

// The group's slivers become items of the enclosing scroll view ("display: contents").
class SliverMainAxisGroupWebBuilder final : public WebMultiBuilder {
public:
    using WebMultiBuilder::WebMultiBuilder;
    QString className() const override { return QStringLiteral("SliverMainAxisGroupWebBuilder"); }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element,
                   const std::vector<WebNode*>& children) const override;
};

#define QUORL_LIST_WIDGET_BUILDER(ClassName)                                                       \
    class ClassName final : public WebWidgetBuilder {                                              \
    public:                                                                                        \
        using WebWidgetBuilder::WebWidgetBuilder;                                                  \
        QString className() const override { return QStringLiteral(#ClassName); }                  \
        WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override; \
    }

QUORL_LIST_WIDGET_BUILDER(SingleChildScrollViewWebBuilder);
QUORL_LIST_WIDGET_BUILDER(SliverPaddingWebBuilder);
QUORL_LIST_WIDGET_BUILDER(SliverConstrainedBoxWebBuilder);
QUORL_LIST_WIDGET_BUILDER(SliverFillRemainingWebBuilder);

#undef QUORL_LIST_WIDGET_BUILDER

} // namespace quorl
