/*
 * Turns one set of scroll options into a Scrollable, its viewport and, usually, a scroll bar
 * around both. The four build() methods differ in the slivers they prepare and meet in
 * buildScrollView(), which picks the controller and axis direction and defers the viewport to a
 * builder that runs once the Scrollable has a position. Lists and grids pass through
 * boxScrollView() first, where padding is either the caller's or taken from the surrounding
 * MediaQuery. The views keep no state of their own: scroll position and motion live in the
 * Scrollable's state.
 */
#include "toolkit/widgets/scroll_views.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/scrollbar.h"
#include "toolkit/widgets/sliver_views.h"

#include <cmath>

namespace tk {

AxisDirection scrollAxisDirection(BuildContext& context, Axis axis, bool reverse)
{
    // The reading direction matters to horizontal views alone, so a vertical one returns before
    // Directionality is looked up.
    if (axis == Axis::vertical)
        return reverse ? AxisDirection::up : AxisDirection::down;
    const bool rtl = Directionality::of(context) == TextDirection::rtl;
    // Reversing a right-to-left row makes it run right again: rtl with reverse false gives left,
    // rtl with reverse true gives right, and left-to-right with reverse true gives left.
    return rtl != reverse ? AxisDirection::left : AxisDirection::right;
}

ViewPtr buildScrollView(BuildContext& context, const ScrollViewOptions& options,
                        std::vector<ViewPtr> slivers, KeyPtr scrollableKey)
{
    // An explicit controller wins over `primary`. It stays a borrowed raw pointer, and null is a
    // valid outcome: the Scrollable then starts at offset 0 with nothing attached.
    ScrollController* controller = options.controller;
    if (!controller) {
        // With `primary` unset, a horizontal view does not take the primary controller, so a
        // carousel inside a page does not share the page's. Setting it to true asks for the
        // controller on either axis.
        const bool usePrimary =
            options.primary.value_or(options.scrollDirection == Axis::vertical &&
                                     PrimaryScrollController::shouldInherit(context));
        if (usePrimary)
            controller = PrimaryScrollController::of(context);
    }
    const AxisDirection direction =
        scrollAxisDirection(context, options.scrollDirection, options.reverse);
    // The builder is stored in a copyable function and can run again whenever the Scrollable's
    // state rebuilds. Its copies share this one const vector, and each run copies the children out
    // of it; moving them out would leave the next run with an empty viewport.
    auto sliverList = std::make_shared<const std::vector<ViewPtr>>(std::move(slivers));
    ViewPtr scrollable = make<Scrollable>(
        {.key = std::move(scrollableKey),
         .axisDirection = direction,
         .controller = controller,
         .physics = options.physics,
         .viewportBuilder =
             [direction, options, sliverList](BuildContext&, ViewportOffset& offset) {
                 // The same direction goes to the Scrollable and to the viewport, so that input
                 // and layout agree on which way offsets grow.
                 return make<Viewport>({.axisDirection = direction,
                                        .offset = &offset,
                                        .shrinkWrap = options.shrinkWrap,
                                        .cacheExtent = options.cacheExtent,
                                        .clipBehavior = options.clipBehavior,
                                        .children = *sliverList});
             },
         .keyboardDismissBehavior = options.keyboardDismissBehavior});
    // Desktop scroll views show a scroll bar unless one is written around them.
    if (context.find<NoAutomaticScrollbar>())
        return scrollable;
    return make<Scrollbar>({.child = std::move(scrollable)});
}

namespace {

ViewPtr padded(const std::optional<EdgeInsetsGeometry>& padding, ViewPtr sliver)
{
    // No padding means no extra sliver; a padding of zero still gets its SliverPadding.
    if (!padding)
        return sliver;
    return make<SliverPadding>({.padding = *padding, .child = std::move(sliver)});
}

// A list or grid without padding of its own keeps its ends clear of what covers the window's
// edges along its axis (the padding a scaffold hands down under a translucent bar), and the views
// inside it do not make room for that again.
ViewPtr boxScrollView(BuildContext& context, const ScrollViewOptions& options,
                      const std::optional<EdgeInsetsGeometry>& padding, ViewPtr sliver)
{
    // Padding from the caller, even zero, replaces the window's padding altogether, and the
    // MediaQuery below stays as it was.
    if (padding)
        return buildScrollView(context, options, {padded(padding, std::move(sliver))});
    const MediaQueryData* media = MediaQuery::maybeOf(context, MediaQueryAspect::padding);
    if (!media)
        return buildScrollView(context, options, {std::move(sliver)});
    const EdgeInsets around = media->padding;
    const bool vertical = options.scrollDirection == Axis::vertical;
    // Suppose the window padding is top 24, left 8. A vertical list puts the 24 inside its
    // scrolling area, where it moves with the items, and leaves the 8 in the MediaQuery for its
    // descendants; a horizontal list does the opposite.
    const EdgeInsets ends = vertical ? EdgeInsets::only(0, around.top, 0, around.bottom)
                                     : EdgeInsets::only(around.left, 0, around.right, 0);
    // The same views whatever the padding, so a bar that turns translucent keeps the list's state.
    MediaQueryData inside = *media;
    inside.padding = vertical ? EdgeInsets::only(around.left, 0, around.right, 0)
                              : EdgeInsets::only(0, around.top, 0, around.bottom);
    return make<MediaQuery>(
        {.data = inside,
         .child = buildScrollView(context, options,
                                  {padded(EdgeInsetsGeometry(ends), std::move(sliver))})});
}

} // namespace

ViewPtr CustomScrollView::build(BuildContext& context) const
{
    return buildScrollView(context, m_props.options, m_props.slivers);
}

ViewPtr ListView::build(BuildContext& context) const
{
    std::optional<double> extent = m_props.itemExtent;
    // Written as a negated test so that NaN, which fails every comparison, is rejected together
    // with zero, negative and infinite extents.
    if (extent && !(*extent > 0 && std::isfinite(*extent))) {
        reportIssue(IssueKind::Layout, u"ListView was given the item extent " +
                                           QString::number(*extent) +
                                           u"; it counts as none (items keep their own extent)");
        extent.reset();
    }
    // With a fixed extent the offset of an item follows from its index; without one, items have to
    // be measured.
    ViewPtr list =
        extent ? make<SliverFixedExtentList>({.itemExtent = *extent, .delegate = m_props.delegate})
               : make<SliverList>({.delegate = m_props.delegate});
    return boxScrollView(context, m_props.options, m_props.padding, std::move(list));
}

ViewPtr GridView::build(BuildContext& context) const
{
    const SliverGridDelegate& grid = m_props.gridDelegate;
    // The count is checked for the fixed-count kind alone, since a delegate of another kind does
    // not go by it.
    if (grid.kind == SliverGridDelegate::Kind::fixedCrossAxisCount && grid.crossAxisCount < 1)
        reportIssue(IssueKind::Layout, u"GridView was given " +
                                           QString::number(grid.crossAxisCount) +
                                           u" columns; it shows one");
    ViewPtr sliver = make<SliverGrid>({.gridDelegate = grid, .delegate = m_props.delegate});
    return boxScrollView(context, m_props.options, m_props.padding, std::move(sliver));
}

ViewPtr SingleChildScrollView::build(BuildContext& context) const
{
    // One box scrolls in a viewport as long as the box and no longer, within the room it has: a
    // short child under a loose bound leaves no empty band below it.
    ScrollViewOptions options = m_props.options;
    // Set on a copy, overriding whatever the caller put in shrinkWrap.
    options.shrinkWrap = true;
    ViewPtr adapter = make<SliverToBoxAdapter>({.child = m_props.child});
    // Goes straight to buildScrollView(), so the window's padding is not added here as it is for
    // lists and grids; the caller's padding is the sole one.
    return buildScrollView(context, options, {padded(m_props.padding, std::move(adapter))});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CustomScrollView)
TK_DEFINE_VIEW_FACTORY(tk::ListView)
TK_DEFINE_VIEW_FACTORY(tk::GridView)
TK_DEFINE_VIEW_FACTORY(tk::SingleChildScrollView)
