/*
 * Turns the parameters and children of flex, wrap, stack and positioning elements into toolkit
 * views. makeFlexBuilder maps an element name to a new builder, whose build method reads the
 * parameters, fills in defaults and makes the view. Values that may be relative lengths are first
 * parsed and then resolved in a length scope, so the views that use them are made inside a closure
 * that receives that scope. Those closures capture the shared parameters and the built children,
 * because they may run after build has returned.
 */
#include "render/builders/flex_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/repeat_children.h"
#include "render/values/enum_parsers.h"

#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/wrap_view.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// The first of the names that is present, through the parser; `absent` when none is.
template <class E>
E enumWithAlias(const QuorlParams& params, const QString& name, const QString& alias,
                E (*parser)(QStringView), E absent)
{
    // The alias is read only when the main name gives no value, so with both "mainAxisSize" and
    // "size" given, the first one wins.
    if (auto value = optionalEnum(params, name, parser))
        return *value;
    return enumOr(params, alias, parser, absent);
}

// A spacing: its length resolved (on the vertical axis) when it resolves, else the parameter read
// once more as a number (so a value that is no number is reported and counts 0).
double spacingIn(const QuorlParams& params, const QString& key, std::optional<double> resolved)
{
    return resolved ? *resolved : params.getValue<double>(Value(key), 0.0);
}

// The layout values shared by Row, Column and Flex.
struct FlexValues {
    // Both kinds of flex line take these values: tk::Flex one by one, Row and Column through their
    // common props.
    tk::MainAxisAlignment mainAxisAlignment;
    tk::MainAxisSize mainAxisSize;
    tk::CrossAxisAlignment crossAxisAlignment;
    std::optional<tk::TextDirection> textDirection;
    std::optional<tk::TextBaseline> textBaseline;
};

FlexValues flexValuesOf(const QuorlParams& params)
{
    FlexValues values{
        .mainAxisAlignment = enumWithAlias(params, u"mainAxisAlignment"_qs, u"alignment"_qs,
                                           parseMainAxisAlignment, tk::MainAxisAlignment::start),
        .mainAxisSize = enumWithAlias(params, u"mainAxisSize"_qs, u"size"_qs, parseMainAxisSize,
                                      tk::MainAxisSize::max),
        .crossAxisAlignment =
            enumWithAlias(params, u"crossAxisAlignment"_qs, u"crossAlignment"_qs,
                          parseCrossAxisAlignment, tk::CrossAxisAlignment::center),
        .textDirection = optionalEnum(params, u"textDirection"_qs, parseTextDirection),
        .textBaseline = optionalEnum(params, u"textBaseline"_qs, parseTextBaseline),
    };
    // Baseline alignment needs to know which baseline to use. An element that asks for it without
    // a "textBaseline" gets the alphabetic one, so the view is not left without any; a given value
    // is kept.
    if (!values.textBaseline && values.crossAxisAlignment == tk::CrossAxisAlignment::baseline)
        values.textBaseline = tk::TextBaseline::alphabetic;
    return values;
}

enum class FlexKind { row, column, flex };

// Row, Column or Flex over the built children.
tk::ViewPtr flexLine(const QuorlParamsRef& params, const std::vector<QuorlElementRef>& children,
                     FlexKind kind)
{
    // The children are built once, outside the closure, so each run of it uses the same views
    // however often the lengths are resolved.
    std::vector<tk::ViewPtr> views = quorlBuildChildren(children);
    const OptionalLength spacing = length(*params, u"spacing"_qs);
    return quorlWithLengths(
        {spacing}, [params, views, spacing, kind](const QuorlLengthScope& scope) -> tk::ViewPtr {
            const FlexValues values = flexValuesOf(*params);
            // The gap resolves against the height for a Row too, although its children lie side by
            // side: a relative spacing means the same length in all three kinds.
            const double gap = spacingIn(*params, u"spacing"_qs, scope.height(spacing));
            // Only Flex reads "direction", and it is vertical when none is given. Row and Column
            // have theirs fixed by the view type.
            if (kind == FlexKind::flex)
                return tk::make<tk::Flex>({
                    .key = params->getWidgetKey(),
                    .direction = enumOr(*params, u"direction"_qs, parseAxis, tk::Axis::vertical),
                    .mainAxisAlignment = values.mainAxisAlignment,
                    .mainAxisSize = values.mainAxisSize,
                    .crossAxisAlignment = values.crossAxisAlignment,
                    .textDirection = values.textDirection,
                    .textBaseline = values.textBaseline,
                    .spacing = gap,
                    .children = views,
                });
            // The children are copied into the props, not moved, because the closure must keep its
            // own list for another run.
            tk::FlexLineProps props{
                .key = params->getWidgetKey(),
                .mainAxisAlignment = values.mainAxisAlignment,
                .mainAxisSize = values.mainAxisSize,
                .crossAxisAlignment = values.crossAxisAlignment,
                .textDirection = values.textDirection,
                .textBaseline = values.textBaseline,
                .spacing = gap,
                .children = views,
            };
            if (kind == FlexKind::row)
                return tk::make<tk::Row>(std::move(props));
            return tk::make<tk::Column>(std::move(props));
        });
}

// The six edges and sizes of a Positioned, by name.
const std::vector<QString>& positionedKeys()
{
    // The order matters: positionedIn picks its values by index, from 0 for top to 5 for height. A
    // change of order here must be made there as well, or edges would silently trade places.
    static const std::vector<QString> keys = {u"top"_qs,   u"bottom"_qs, u"left"_qs,
                                              u"right"_qs, u"width"_qs,  u"height"_qs};
    return keys;
}

bool isVertical(const QString& key)
{
    // The remaining keys, left, right and width, are horizontal. The answer decides whether a
    // relative value is taken from the height or from the width.
    return key == u"top" || key == u"bottom" || key == u"height";
}

// The positioned view with each value resolved in the scope; a value without a length is read
// as a number.
tk::ViewPtr positionedIn(const QuorlParams& params, const std::vector<OptionalLength>& lengths,
                         const QuorlLengthScope& scope, const tk::ViewPtr& child)
{
    // Both arrays follow the order of positionedKeys, so `lengths` must hold six entries, with an
    // empty one for each key that has no length. An edge or size that was not given stays unset
    // and leaves the layout free there.
    std::optional<double> values[6];
    for (std::size_t index = 0; index < 6; ++index) {
        const QString& key = positionedKeys()[index];
        const OptionalLength& length = lengths[index];
        values[index] =
            length ? scope.px(length, isVertical(key) ? tk::Axis::vertical : tk::Axis::horizontal)
                   : params.get<double>(Value(key));
    }
    // The fields are listed in the view's order, not in that of the keys, hence the mixed indexes:
    // left is the third key and so values[2], top is the first and so values[0].
    return tk::make<tk::Positioned>({.key = params.getWidgetKey(),
                                     .left = values[2],
                                     .top = values[0],
                                     .right = values[3],
                                     .bottom = values[1],
                                     .width = values[4],
                                     .height = values[5],
                                     .child = child});
}

bool needsContext(const std::vector<OptionalLength>& lengths)
{
    // A length in pixels is the same in any scope and an absent one needs none, so a single length
    // in another unit is enough to ask for the context.
    return std::any_of(lengths.begin(), lengths.end(), [](const OptionalLength& length) {
        return length && length->unit() != QuorlLengthUnit::px;
    });
}

int flexOf(const QuorlParams& params)
{
    // Expanded, Flexible and Spacer share this default of 1, so siblings that name no "flex" weigh
    // the same.
    return int(params.getValue<std::int64_t>(Value(u"flex"_qs), 1));
}

} // namespace

tk::ViewPtr QuorlRowBuilder::build(const QuorlParamsRef& params,
                                   const std::vector<QuorlElementRef>& children) const
{
    return flexLine(params, children, FlexKind::row);
}

tk::ViewPtr QuorlColumnBuilder::build(const QuorlParamsRef& params,
                                      const std::vector<QuorlElementRef>& children) const
{
    return flexLine(params, children, FlexKind::column);
}

tk::ViewPtr QuorlFlexBuilder::build(const QuorlParamsRef& params,
                                    const std::vector<QuorlElementRef>& children) const
{
    return flexLine(params, children, FlexKind::flex);
}

tk::ViewPtr QuorlWrapBuilder::build(const QuorlParamsRef& params,
                                    const std::vector<QuorlElementRef>& children) const
{
    std::vector<tk::ViewPtr> views = quorlBuildChildren(children);
    const OptionalLength spacing = length(*params, u"spacing"_qs);
    const OptionalLength runSpacing = length(*params, u"runSpacing"_qs);
    // Both gaps go through the length scope and both resolve against the height, whatever the
    // direction of the wrap. The other parameters are read inside the closure as well, from the
    // shared parameters it keeps alive.
    return quorlWithLengths({spacing, runSpacing}, [params, views, spacing,
                                                    runSpacing](const QuorlLengthScope& scope) {
        const QuorlParams& p = *params;
        return tk::make<tk::Wrap>({
            .key = p.getWidgetKey(),
            .direction = enumOr(p, u"direction"_qs, parseAxis, tk::Axis::horizontal),
            .alignment = enumOr(p, u"alignment"_qs, parseWrapAlignment, tk::WrapAlignment::start),
            .spacing = spacingIn(p, u"spacing"_qs, scope.height(spacing)),
            .runAlignment =
                enumOr(p, u"runAlignment"_qs, parseWrapAlignment, tk::WrapAlignment::start),
            .runSpacing = spacingIn(p, u"runSpacing"_qs, scope.height(runSpacing)),
            .crossAxisAlignment = enumOr(p, u"crossAxisAlignment"_qs, parseWrapCrossAlignment,
                                         tk::WrapCrossAlignment::start),
            .textDirection = optionalEnum(p, u"textDirection"_qs, parseTextDirection),
            .verticalDirection = enumOr(p, u"verticalDirection"_qs, parseVerticalDirection,
                                        tk::VerticalDirection::down),
            .clipBehavior = enumOr(p, u"clipBehavior"_qs, parseClip, tk::Clip::none),
            .children = views,
        });
    });
}

tk::ViewPtr QuorlStackBuilder::build(const QuorlParamsRef& params,
                                     const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // Children that reach past the stack's edge are cut off by default, unlike in a Wrap, whose
    // default is not to clip. An element whose positioned children should hang over the edge has
    // to set "clipBehavior".
    return tk::make<tk::Stack>({
        .key = p.getWidgetKey(),
        .alignment = alignment(p, u"alignment"_qs).value_or(tk::AlignmentDirectional::topStart()),
        .fit = enumOr(p, u"fit"_qs, parseStackFit, tk::StackFit::loose),
        .clipBehavior = enumOr(p, u"clipBehavior"_qs, parseClip, tk::Clip::hardEdge),
        .children = quorlBuildChildren(children),
    });
}

tk::ViewPtr QuorlIndexedStackBuilder::build(const QuorlParamsRef& params,
                                            const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::ViewPtr> views = quorlBuildChildren(children);
    const std::int64_t index = p.getValue<std::int64_t>(Value(u"index"_qs), 0);
    // With three children the indexes 0 to 2 are in range, while -1 and 3 are not; with no
    // children, not even the default 0 is. The test is made on the 64-bit value, before the cast
    // to int below, so a huge index cannot wrap round to a valid child.
    const bool inRange = index >= 0 && index < std::int64_t(views.size());
    // Hidden children keep their state but their animations stand still.
    for (std::size_t position = 0; position < views.size(); ++position)
        views[position] = tk::make<tk::TickerMode>(
            {.enabled = inRange && std::int64_t(position) == index, .child = views[position]});
    // An index out of range is passed on as no index, and the loop above has then switched off the
    // animations of all children. The shown child has a TickerMode around it like the hidden ones,
    // so a change of index changes only the flag and not the nesting of the views.
    return tk::make<tk::IndexedStack>({
        .key = p.getWidgetKey(),
        .index = inRange ? std::optional<int>(int(index)) : std::nullopt,
        .alignment = alignment(p, u"alignment"_qs).value_or(tk::AlignmentDirectional::topStart()),
        .sizing = enumOr(p, u"sizing"_qs, parseStackFit, tk::StackFit::loose),
        .clipBehavior = enumOr(p, u"clipBehavior"_qs, parseClip, tk::Clip::hardEdge),
        .children = std::move(views),
    });
}

tk::ViewPtr QuorlPositionedBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    // Gives the lengths in the order of positionedKeys, which positionedIn relies on.
    const std::vector<OptionalLength> lengths = reportedLengths(*params, positionedKeys());
    const tk::ViewPtr shown = childOrEmptyBox(child);
    // Without relative lengths the empty scope is enough, and the Positioned goes straight into
    // the enclosing stack with no extra layout step.
    if (!needsContext(lengths))
        return positionedIn(*params, lengths, QuorlLengthScope::empty(), shown);
    // Relative values resolve against the stack's own size: the view fills the stack and places
    // the child inside a stack of its own at each layout.
    return tk::Positioned::fill(tk::make<tk::LayoutBuilder>(
        {.builder = [params, lengths, shown](tk::BuildContext& context,
                                             const tk::BoxConstraints& constraints) {
            // The view fills the enclosing stack, so these constraints carry that stack's size.
            // The scope is made anew at each layout, and relative edges follow when the stack is
            // resized.
            const QuorlLengthScope scope{.viewport = tk::MediaQuery::sizeOf(context),
                                         .constraints = constraints};
            // The inner stack must not clip: a child placed partly outside, for example by a
            // negative left edge, would otherwise be cut here, before the enclosing stack's own
            // "clipBehavior" has a say. The element's key ends up on the inner Positioned, not on
            // the filling one.
            return tk::make<tk::Stack>(
                {.clipBehavior = tk::Clip::none,
                 .children = {positionedIn(*params, lengths, scope, shown)}});
        }}));
}

tk::ViewPtr QuorlExpandedBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    // An Expanded without a child still takes its share of the space, with an empty box inside.
    return tk::make<tk::Expanded>(
        {.key = params->getWidgetKey(), .flex = flexOf(*params), .child = childOrEmptyBox(child)});
}

tk::ViewPtr QuorlFlexibleBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    // Only the exact word "tight" selects the tight fit; any other text means loose, as does a
    // missing parameter.
    const bool tight = params->getValue<QString>(Value(u"fit"_qs), u"loose"_qs) == u"tight";
    return tk::make<tk::Flexible>({.key = params->getWidgetKey(),
                                   .flex = flexOf(*params),
                                   .fit = tight ? tk::FlexFit::tight : tk::FlexFit::loose,
                                   .child = childOrEmptyBox(child)});
}

tk::ViewPtr QuorlSpacerBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    // A spacer has nothing to show, so a child given in the document is dropped.
    return tk::make<tk::Spacer>({.key = params->getWidgetKey(), .flex = flexOf(*params)});
}

QuorlElementBuilderRef makeFlexBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // The table is made once, on the first call, and holds functions instead of builders, so each
    // lookup that succeeds gives a new builder. An element becomes known by its entry here; a
    // builder class alone is not enough.
    static const QHash<QString, Make> builders = {
        {u"Row"_qs, [] { return std::make_shared<QuorlRowBuilder>(); }},
        {u"Column"_qs, [] { return std::make_shared<QuorlColumnBuilder>(); }},
        {u"Flex"_qs, [] { return std::make_shared<QuorlFlexBuilder>(); }},
        {u"Wrap"_qs, [] { return std::make_shared<QuorlWrapBuilder>(); }},
        {u"Stack"_qs, [] { return std::make_shared<QuorlStackBuilder>(); }},
        {u"IndexedStack"_qs, [] { return std::make_shared<QuorlIndexedStackBuilder>(); }},
        {u"Positioned"_qs, [] { return std::make_shared<QuorlPositionedBuilder>(); }},
        {u"Expanded"_qs, [] { return std::make_shared<QuorlExpandedBuilder>(); }},
        {u"Flexible"_qs, [] { return std::make_shared<QuorlFlexibleBuilder>(); }},
        {u"Spacer"_qs, [] { return std::make_shared<QuorlSpacerBuilder>(); }},
        {u"Repeat"_qs, [] { return std::make_shared<QuorlRepeatBuilder>(); }},
    };
    // The name must match exactly, including case: "Row" is found, "row" gives null. Searching
    // with constFind adds no entry for an unknown name.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
