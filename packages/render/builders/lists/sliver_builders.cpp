/*
 * Turns the sliver elements of the markup, and the app bar's flexible space, into toolkit views. A
 * name lookup at the end hands out a builder for each known element name; that builder's build
 * then reads the parameters and returns one toolkit view. Single-child builders receive a view
 * that is already built and pass it through quorlSliverChild or quorlBoxChild, depending on which
 * kind the slot takes. Multi-child builders receive the elements instead, so they can pick
 * children by "id" or read parameters written on a child before its view is placed. The builders
 * declare no fields, so everything a view needs comes from the arguments of build.
 */
#include "render/builders/lists/sliver_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/scrolling/sliver_slots.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "element_parser/markup/element.h"

#include "toolkit/material/sliver_app_bar.h"
#include "toolkit/widgets/sliver_group_views.h"
#include "toolkit/widgets/sliver_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

// The name handed to the slot helpers. The element name carried by the params wins; the fallback
// serves params that have none.
QString nameOf(const QuorlParams& params, const char16_t* fallback)
{
    return params.elementName().value_or(QString::fromUtf16(fallback));
}

// Gives null when no child has the id, which leaves that slot of the toolkit view empty. The child
// is built only once it has been found, so elements without a matching role cost nothing here.
tk::ViewPtr sliverRoleChild(const std::vector<QuorlElementRef>& children, const QString& id)
{
    const QuorlElementRef child = getChildById(children, Value(id));
    return child ? buildWidgetFromQuorlElement(child) : nullptr;
}

// "alignment" of SliverConstrainedBox: "start" and "end", anything else centres.
double crossAxisAlignmentOf(const QuorlParams& params)
{
    // An empty optional compares unequal to any string, so a missing "alignment" needs no test of
    // its own: it falls through to 0, as "center" or a misspelt word does.
    const std::optional<QString> written = params.get<QString>(Value(u"alignment"_qs));
    if (written == u"start"_qs)
        return -1;
    if (written == u"end"_qs)
        return 1;
    return 0;
}

// The match is exact and case-sensitive: "pin" pins, while "Pin" or any unknown word gives
// parallax, the same mode the flexible space uses when nothing is written.
tk::CollapseMode parseCollapseMode(QStringView text)
{
    if (text == u"pin")
        return tk::CollapseMode::pin;
    if (text == u"none")
        return tk::CollapseMode::none;
    return tk::CollapseMode::parallax;
}

// The views of the child elements as slivers, each paired with its element.
std::vector<std::pair<QuorlElementRef, tk::ViewPtr>>
groupSlivers(const std::vector<QuorlElementRef>& children)
{
    // The element travels with its view because the cross-axis group reads the column's width from
    // it afterwards. A child without a view is dropped together with its element, so positions
    // here need not match positions in children.
    std::vector<std::pair<QuorlElementRef, tk::ViewPtr>> slivers;
    for (const QuorlElementRef& child : children) {
        tk::ViewPtr view = buildWidgetFromQuorlElement(child);
        if (!view)
            continue;
        // The test asks the element, not the view. An ordinary view is adapted here because the
        // group places slivers, and its column wrapper is added around the result later.
        if (!quorlElementIsSliver(child))
            view = tk::make<tk::SliverToBoxAdapter>({.child = std::move(view)});
        slivers.emplace_back(child, std::move(view));
    }
    return slivers;
}

} // namespace

// A missing child does not end the build here, unlike in most of the single-child builders below:
// it is replaced first, and the adapter is made either way.
tk::ViewPtr QuorlSliverToBoxAdapterBuilder::build(const QuorlParamsRef& params,
                                                  const tk::ViewPtr& child) const
{
    return tk::make<tk::SliverToBoxAdapter>(
        {.key = params->getWidgetKey(),
         .child = quorlBoxChild(childOrEmptyBox(child), nameOf(*params, u"SliverToBoxAdapter"))});
}

// Without a child there is no sliver at all, so padding on its own takes up no room in the scroll
// view.
tk::ViewPtr QuorlSliverPaddingBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    return tk::make<tk::SliverPadding>(
        {.key = params->getWidgetKey(),
         .padding = insets(*params, u"padding"_qs).value_or(tk::EdgeInsets{}),
         .child = quorlSliverChild(child, nameOf(*params, u"SliverPadding"))});
}

// Each side is on unless it is written as false, so an element with no parameters avoids the
// unsafe areas on all four sides.
tk::ViewPtr QuorlSliverSafeAreaBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    return tk::make<tk::SliverSafeArea>(
        {.key = params->getWidgetKey(),
         .left = params->getValue<bool>(Value(u"left"_qs), true),
         .top = params->getValue<bool>(Value(u"top"_qs), true),
         .right = params->getValue<bool>(Value(u"right"_qs), true),
         .bottom = params->getValue<bool>(Value(u"bottom"_qs), true),
         .minimum = insets(*params, u"minimum"_qs).value_or(tk::EdgeInsets{}),
         .child = quorlSliverChild(child, nameOf(*params, u"SliverSafeArea"))});
}

// There is no early return for a missing child: the sliver is still made, and the null goes on to
// quorlBoxChild.
tk::ViewPtr QuorlSliverFillRemainingBuilder::build(const QuorlParamsRef& params,
                                                   const tk::ViewPtr& child) const
{
    return tk::make<tk::SliverFillRemaining>(
        {.key = params->getWidgetKey(),
         .hasScrollBody = params->getValue<bool>(Value(u"hasScrollBody"_qs), false),
         .fillOverscroll = params->getValue<bool>(Value(u"fillOverscroll"_qs), false),
         .child = quorlBoxChild(child, nameOf(*params, u"SliverFillRemaining"))});
}

tk::ViewPtr QuorlSliverVisibilityBuilder::build(const QuorlParamsRef& params,
                                                const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    const bool visible = params->getValue<bool>(Value(u"visible"_qs), true);
    // Read before the other maintain flags because it is the default for both animation and state.
    // With only maintainSize true, all three are true; with maintainSize true and
    // maintainAnimation false, a hidden sliver keeps its size and state but its tickers stop.
    // Interactivity does not follow it and must be asked for.
    const bool maintainSize = params->getValue<bool>(Value(u"maintainSize"_qs), false);
    const bool maintainAnimation =
        params->getValue<bool>(Value(u"maintainAnimation"_qs), maintainSize);
    // The slot helper must see the child itself, so this comes before the TickerMode wrapper goes
    // around it.
    tk::ViewPtr content = quorlSliverChild(child, nameOf(*params, u"SliverVisibility"));
    // A hidden sliver whose animations are not kept stops its tickers.
    if (!visible && !maintainAnimation)
        content = tk::make<tk::TickerMode>({.enabled = false, .child = std::move(content)});
    return tk::make<tk::SliverVisibility>(
        {.key = params->getWidgetKey(),
         .visible = visible,
         .maintainState = params->getValue<bool>(Value(u"maintainState"_qs), maintainSize),
         .maintainSize = maintainSize,
         .maintainInteractivity = params->getValue<bool>(Value(u"maintainInteractivity"_qs), false),
         .child = std::move(content)});
}

// The default is true: an element that writes nothing hides its child, and "offstage" must be
// false for it to show.
tk::ViewPtr QuorlSliverOffstageBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    return tk::make<tk::SliverOffstage>(
        {.key = params->getWidgetKey(),
         .offstage = params->getValue<bool>(Value(u"offstage"_qs), true),
         .child = quorlSliverChild(child, nameOf(*params, u"SliverOffstage"))});
}

tk::ViewPtr QuorlSliverOpacityBuilder::build(const QuorlParamsRef& params,
                                             const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    // The NaN test has to come before the clamp, since std::clamp returns a NaN unchanged. So 1.7
    // becomes 1, -0.2 becomes 0 and NaN becomes 1, fully opaque.
    const double opacity = params->getValue<double>(Value(u"opacity"_qs), 1.0);
    return tk::make<tk::SliverOpacity>(
        {.key = params->getWidgetKey(),
         .opacity = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0),
         .child = quorlSliverChild(child, nameOf(*params, u"SliverOpacity"))});
}

tk::ViewPtr QuorlPinnedHeaderSliverBuilder::build(const QuorlParamsRef& params,
                                                  const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    return tk::make<tk::PinnedHeaderSliver>(
        {.key = params->getWidgetKey(),
         .child = quorlBoxChild(child, nameOf(*params, u"PinnedHeaderSliver"))});
}

tk::ViewPtr QuorlSliverPersistentHeaderBuilder::build(const QuorlParamsRef& params,
                                                      const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    // The maximum is settled first because it is both the default and the upper bound of the
    // minimum, which keeps 0 <= minExtent <= maxExtent. Written 200 and 80 stay as they are; a
    // minimum of 300 under a maximum of 200 becomes 200; a maximum of -10 makes both 0. With no
    // minimum written the two are equal, so the header has no range to shrink through. Keep 0.0 as
    // the first argument of std::max: it is what comes back when the other one is NaN.
    const double maxExtent = std::max(0.0, params->getValue<double>(Value(u"maxExtent"_qs), 56.0));
    const double minExtent = std::min(
        std::max(0.0, params->get<double>(Value(u"minExtent"_qs)).value_or(maxExtent)), maxExtent);
    return tk::make<tk::SliverPersistentHeader>(
        {.key = params->getWidgetKey(),
         .minExtent = minExtent,
         .maxExtent = maxExtent,
         .pinned = params->getValue<bool>(Value(u"pinned"_qs), false),
         .floating = params->getValue<bool>(Value(u"floating"_qs), false),
         .child = quorlBoxChild(child, nameOf(*params, u"SliverPersistentHeader"))});
}

tk::ViewPtr QuorlSliverConstrainedBoxBuilder::build(const QuorlParamsRef& params,
                                                    const tk::ViewPtr& child) const
{
    if (!child)
        return nullptr;
    // Only maxWidth is used, as the cross-axis limit; minimum sizes and heights written in
    // "constraints" have no effect. Without constraints the limit is infinite.
    const std::optional<tk::BoxConstraints> written =
        constraints(*params, u"constraints"_qs, nullptr);
    return tk::make<tk::SliverCrossAxisConstrained>(
        {.key = params->getWidgetKey(),
         .maxCrossAxisExtent = written ? written->maxWidth : tk::kInfinity,
         .alignment = crossAxisAlignmentOf(*params),
         .child = quorlSliverChild(child, nameOf(*params, u"SliverConstrainedBox"))});
}

tk::ViewPtr
QuorlSliverMainAxisGroupBuilder::build(const QuorlParamsRef& params,
                                       const std::vector<QuorlElementRef>& children) const
{
    // The children's own parameters do not matter to this group, so it needs only the views, not
    // the element pairs that the cross-axis group works from.
    return tk::make<tk::SliverMainAxisGroup>(
        {.key = params->getWidgetKey(), .children = quorlBuildSlivers(children)});
}

tk::ViewPtr
QuorlSliverCrossAxisGroupBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    // Columns keep the order of the children. The loop keeps the returned vector alive until it
    // ends, so moving each view out of it is sound.
    std::vector<tk::ViewPtr> columns;
    for (auto& [element, view] : groupSlivers(children))
        columns.push_back(wrapColumn(element, std::move(view)));
    return tk::make<tk::SliverCrossAxisGroup>(
        {.key = params->getWidgetKey(), .children = std::move(columns)});
}

tk::ViewPtr QuorlSliverCrossAxisGroupBuilder::wrapColumn(const QuorlElementRef& element,
                                                         tk::ViewPtr view)
{
    // A numeric extent wins, and "crossAxisFlex" is then not looked at. In a group 400 wide,
    // children with extent 100, flex 2 and neither get up to 100, then 200 and 100 from the
    // remaining 300.
    const Value extent = element->params().value(Value(u"crossAxisExtent"_qs));
    if (extent.isNumber()) {
        return tk::make<tk::SliverCrossAxisConstrained>(
            {.maxCrossAxisExtent = extent.toNumber(), .child = std::move(view)});
    }
    const Value flex = element->params().value(Value(u"crossAxisFlex"_qs));
    int share = 1;
    if (flex.isNumber()) {
        // The fraction is dropped, so 2.7 counts as 2. Clamping to a billion either way keeps the
        // conversion to int in range, as converting a larger double would be undefined; infinities
        // and NaN fail isfinite and count as 1.
        const double whole = std::trunc(flex.toNumber());
        // The toolkit raises a share below 1 to 1 and reports it.
        share = std::isfinite(whole) ? int(std::clamp(whole, -1e9, 1e9)) : 1;
    }
    return tk::make<tk::SliverCrossAxisExpanded>({.flex = share, .child = std::move(view)});
}

tk::ViewPtr QuorlSliverAppBarBuilder::build(const QuorlParamsRef& params,
                                            const std::vector<QuorlElementRef>& children) const
{
    // Several children may carry the id "action", so they are gathered in a loop, in child order,
    // while the other roles take one child each by lookup.
    std::vector<tk::ViewPtr> actions;
    for (const QuorlElementRef& child : children) {
        if (child->params().value(Value(u"id"_qs)) != Value(u"action"_qs))
            continue;
        // An action that builds to nothing is skipped, so the list holds no null views.
        if (tk::ViewPtr view = buildWidgetFromQuorlElement(child))
            actions.push_back(std::move(view));
    }
    // Parameters read with get stay empty when not written, which leaves the choice to the
    // toolkit; those read with getValue get their default here, such as a toolbar height of 56.
    return tk::make<tk::SliverAppBar>(
        {.key = params->getWidgetKey(),
         .leading = sliverRoleChild(children, u"leading"_qs),
         .automaticallyImplyLeading =
             params->getValue<bool>(Value(u"automaticallyImplyLeading"_qs), true),
         .title = sliverRoleChild(children, u"title"_qs),
         .actions = std::move(actions),
         .flexibleSpace = sliverRoleChild(children, u"flexibleSpace"_qs),
         .elevation = params->get<double>(Value(u"elevation"_qs)),
         .backgroundColor = params->getColor(Value(u"backgroundColor"_qs)),
         .foregroundColor = params->getColor(Value(u"foregroundColor"_qs)),
         .centerTitle = params->get<bool>(Value(u"centerTitle"_qs)),
         .collapsedHeight = params->get<double>(Value(u"collapsedHeight"_qs)),
         .expandedHeight = params->get<double>(Value(u"expandedHeight"_qs)),
         .floating = params->getValue<bool>(Value(u"floating"_qs), false),
         .pinned = params->getValue<bool>(Value(u"pinned"_qs), false),
         .snap = params->getValue<bool>(Value(u"snap"_qs), false),
         .toolbarHeight = params->getValue<double>(Value(u"toolbarHeight"_qs), 56.0)});
}

tk::ViewPtr QuorlFlexibleSpaceBarBuilder::build(const QuorlParamsRef& params,
                                                const std::vector<QuorlElementRef>& children) const
{
    // The fallback to parallax covers a missing "collapseMode"; an unknown word has already become
    // parallax in parseCollapseMode.
    return tk::make<tk::FlexibleSpaceBar>(
        {.key = params->getWidgetKey(),
         .title = sliverRoleChild(children, u"title"_qs),
         .background = sliverRoleChild(children, u"background"_qs),
         .centerTitle = params->get<bool>(Value(u"centerTitle"_qs)),
         .collapseMode = optionalEnum(*params, u"collapseMode"_qs, parseCollapseMode)
                             .value_or(tk::CollapseMode::parallax)});
}

QuorlElementBuilderRef makeSliverBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Built once, on the first call, and shared by later ones. It holds factories rather than
    // builders, so each lookup makes a new builder. A builder class can be reached by element name
    // only through an entry here, and the match is case-sensitive.
    static const QHash<QString, Make> builders = {
        {u"FlexibleSpaceBar"_qs, [] { return std::make_shared<QuorlFlexibleSpaceBarBuilder>(); }},
        {u"PinnedHeaderSliver"_qs,
         [] { return std::make_shared<QuorlPinnedHeaderSliverBuilder>(); }},
        {u"SliverAppBar"_qs, [] { return std::make_shared<QuorlSliverAppBarBuilder>(); }},
        {u"SliverConstrainedBox"_qs,
         [] { return std::make_shared<QuorlSliverConstrainedBoxBuilder>(); }},
        {u"SliverCrossAxisGroup"_qs,
         [] { return std::make_shared<QuorlSliverCrossAxisGroupBuilder>(); }},
        {u"SliverFillRemaining"_qs,
         [] { return std::make_shared<QuorlSliverFillRemainingBuilder>(); }},
        {u"SliverMainAxisGroup"_qs,
         [] { return std::make_shared<QuorlSliverMainAxisGroupBuilder>(); }},
        {u"SliverOffstage"_qs, [] { return std::make_shared<QuorlSliverOffstageBuilder>(); }},
        {u"SliverOpacity"_qs, [] { return std::make_shared<QuorlSliverOpacityBuilder>(); }},
        {u"SliverPadding"_qs, [] { return std::make_shared<QuorlSliverPaddingBuilder>(); }},
        {u"SliverPersistentHeader"_qs,
         [] { return std::make_shared<QuorlSliverPersistentHeaderBuilder>(); }},
        {u"SliverSafeArea"_qs, [] { return std::make_shared<QuorlSliverSafeAreaBuilder>(); }},
        {u"SliverToBoxAdapter"_qs,
         [] { return std::make_shared<QuorlSliverToBoxAdapterBuilder>(); }},
        {u"SliverVisibility"_qs, [] { return std::make_shared<QuorlSliverVisibilityBuilder>(); }},
    };
    // The end test must come before the call: an unknown name has no factory to run, and calling
    // an empty std::function would throw.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
