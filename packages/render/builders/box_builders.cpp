/*
 * Turns the parameters of box-like elements (sizing, alignment, constraints, decoration, dividers)
 * into toolkit views. A caller gets a builder by element name from makeBoxBuilder and then calls
 * its build with the parameters and the child view already built. Builders whose lengths depend on
 * their surroundings first collect those lengths and pass them to quorlWithLengths with a
 * callback, which makes the view from the resolved scope. The others read their parameters and
 * make the view at once. No builder keeps state between calls, so the callbacks carry all they
 * need by value.
 */
#include "render/builders/box_builders.h"

#include "render/builders/builder_reads.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/object_reads.h"

#include "toolkit/material/divider.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

// An absent value stays an empty optional, so each caller decides whether to pass the absence on
// to the toolkit or to put in a default of its own with value_or.
std::optional<double> number(const QuorlParams& params, const QString& key)
{
    return params.get<double>(Value(key));
}

// Adds `more` behind what is there and keeps its order. The two arguments must be different
// vectors, since inserting a vector's own range into itself is undefined.
void append(std::vector<OptionalLength>& to, const std::vector<OptionalLength>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// A divider: a line of `thickness` across the middle of a box `extent` thick, inset at both ends.
tk::ViewPtr dividerLine(const QuorlParams& params, tk::Axis axis)
{
    // The axis is the direction of the line, so the room it takes is measured across it: a
    // horizontal divider reads `height`, a vertical one `width`, and the other key is ignored.
    // With height 16 and thickness 2, a horizontal divider is a 2 thick line in the middle of a
    // box 16 high.
    const bool horizontal = axis == tk::Axis::horizontal;
    // No defaults are put in here: what the element leaves out reaches the toolkit empty.
    tk::DividerProps props{
        .key = params.getWidgetKey(),
        .space = number(params, horizontal ? u"height"_qs : u"width"_qs),
        .thickness = number(params, u"thickness"_qs),
        .indent = number(params, u"indent"_qs),
        .endIndent = number(params, u"endIndent"_qs),
        .color = params.getColor(Value(u"color"_qs)),
    };
    // Both divider views take the same props, so only the class made depends on the axis.
    if (horizontal)
        return tk::make<tk::Divider>(std::move(props));
    return tk::make<tk::VerticalDivider>(std::move(props));
}

} // namespace

tk::ViewPtr QuorlContainerBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    // The callback picks these by position, sides[0] as the width and sides[1] as the height, so
    // the order of the keys here must match its indexes.
    const std::vector<OptionalLength> sides = reportedLengths(*params, {u"width"_qs, u"height"_qs});
    // Holds the lengths of every parameter the callback resolves through the scope. Padding,
    // margin and constraints are only collected here and are parsed again inside the callback, so
    // a further parameter with lengths has to be added in both places.
    std::vector<OptionalLength> needed = sides;
    append(needed, insetsLengths(*params, u"padding"_qs));
    append(needed, insetsLengths(*params, u"margin"_qs));
    append(needed, constraintsLengths(*params, u"constraints"_qs));
    // The captures are copies, with `params` and `child` sharing ownership, so the callback does
    // not refer to locals of this call and stays valid if it runs after build has returned.
    return quorlWithLengths(needed, [params, child, sides](const QuorlLengthScope& scope) {
        const QuorlParams& p = *params;
        tk::Container::Props props{.key = p.getWidgetKey(), .child = child};
        props.width = scope.width(sides[0]);
        props.height = scope.height(sides[1]);
        // A decoration paints the background; the colour is then neither used nor checked.
        props.decoration = decoration(p, u"decoration"_qs);
        if (!props.decoration)
            props.color = p.getColor(Value(u"color"_qs));
        // Padding and margin are assigned only when the element gives them, so an absent one
        // leaves the toolkit's own default in the props.
        if (auto padding = insets(p, u"padding"_qs, &scope))
            props.padding = *padding;
        if (auto margin = insets(p, u"margin"_qs, &scope))
            props.margin = *margin;
        // Passed on without a fallback, unlike in QuorlAlignBuilder: a container without an
        // alignment must stay distinct from a centred one.
        props.alignment = alignment(p, u"alignment"_qs);
        props.clipBehavior =
            enumOr(p, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::none);
        // Takes the scope too, so limits in relative units resolve in the same way as the sides.
        props.constraints = constraints(p, u"constraints"_qs, &scope);
        return tk::make<tk::Container>(std::move(props));
    });
}

// Makes the view directly rather than through quorlWithLengths, so the insets are read without a
// scope. An absent `padding` counts as zero insets on all sides.
tk::ViewPtr QuorlPaddingBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    // Without a scope, sides in relative units count 0.
    return tk::make<tk::Padding>(
        {.key = params->getWidgetKey(),
         .padding = insets(*params, u"padding"_qs).value_or(tk::EdgeInsets{}),
         .child = child});
}

// Only the alignment has a fallback, the centre. An absent factor is handed on empty, not as 1 or
// 0.
tk::ViewPtr QuorlAlignBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    return tk::make<tk::Align>(
        {.key = params->getWidgetKey(),
         .alignment = alignment(*params, u"alignment"_qs).value_or(tk::Alignment::center()),
         .widthFactor = number(*params, u"widthFactor"_qs),
         .heightFactor = number(*params, u"heightFactor"_qs),
         .child = child});
}

// The position is fixed by the view itself, so an `alignment` parameter is not read here. An
// element that needs one has to be an Align.
tk::ViewPtr QuorlCenterBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    return tk::make<tk::Center>({.key = params->getWidgetKey(),
                                 .widthFactor = number(*params, u"widthFactor"_qs),
                                 .heightFactor = number(*params, u"heightFactor"_qs),
                                 .child = child});
}

tk::ViewPtr QuorlSizedBoxBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    // The same list tells quorlWithLengths what is needed and gives the callback its values: index
    // 0 is resolved as a width, index 1 as a height.
    const std::vector<OptionalLength> sides = reportedLengths(*params, {u"width"_qs, u"height"_qs});
    return quorlWithLengths(sides, [params, child, sides](const QuorlLengthScope& scope) {
        return tk::make<tk::SizedBox>({.key = params->getWidgetKey(),
                                       .width = scope.width(sides[0]),
                                       .height = scope.height(sides[1]),
                                       .child = child});
    });
}

// One length sets both sides. At 50% where the width is 400, the box is 200 by 200 whatever the
// height, while a SizedBox with both sides at 50% resolves its height on its own.
tk::ViewPtr QuorlSizedBoxSquareBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    const std::vector<OptionalLength> dimension = reportedLengths(*params, {u"dimension"_qs});
    return quorlWithLengths(dimension, [params, child, dimension](const QuorlLengthScope& scope) {
        // Both sides take the horizontal resolution, so a percentage is of the width for both.
        const std::optional<double> side = scope.width(dimension[0]);
        return tk::make<tk::SizedBox>(
            {.key = params->getWidgetKey(), .width = side, .height = side, .child = child});
    });
}

// Only the key and the child are used: the size comes from the named constructor, so `width` and
// `height` parameters have no effect. The shrink variant below works in the same way.
tk::ViewPtr QuorlSizedBoxExpandBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    return tk::SizedBox::expand(child, params->getWidgetKey());
}

tk::ViewPtr QuorlSizedBoxShrinkBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    return tk::SizedBox::shrink(child, params->getWidgetKey());
}

tk::ViewPtr QuorlConstrainedBoxBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    // Needed only to announce the lengths. The callback does not capture the list, because
    // constraints() reads the parameter again with the scope. Without the parameter the toolkit's
    // default constraints apply.
    const std::vector<OptionalLength> limits = constraintsLengths(*params, u"constraints"_qs);
    return quorlWithLengths(limits, [params, child](const QuorlLengthScope& scope) {
        return tk::make<tk::ConstrainedBox>(
            {.key = params->getWidgetKey(),
             .constraints =
                 constraints(*params, u"constraints"_qs, &scope).value_or(tk::BoxConstraints{}),
             .child = child});
    });
}

// The limits are plain numbers, read without a length scope. A missing one becomes infinity, which
// is no limit on that side: maxWidth 200 alone still leaves the height unlimited.
tk::ViewPtr QuorlLimitedBoxBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    return tk::make<tk::LimitedBox>(
        {.key = params->getWidgetKey(),
         .maxWidth = number(*params, u"maxWidth"_qs).value_or(tk::kInfinity),
         .maxHeight = number(*params, u"maxHeight"_qs).value_or(tk::kInfinity),
         .child = child});
}

// The size is given by factors, which are numbers without units, so no length scope is needed
// although the result depends on the parent.
tk::ViewPtr QuorlFractionallySizedBoxBuilder::build(const QuorlParamsRef& params,
                                                    const tk::ViewPtr& child) const
{
    return tk::make<tk::FractionallySizedBox>(
        {.key = params->getWidgetKey(),
         .alignment = alignment(*params, u"alignment"_qs).value_or(tk::Alignment::center()),
         .widthFactor = number(*params, u"widthFactor"_qs),
         .heightFactor = number(*params, u"heightFactor"_qs),
         .child = child});
}

// Without a ratio the box is square, since 1.0 makes the width equal to the height.
tk::ViewPtr QuorlAspectRatioBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    return tk::make<tk::AspectRatio>(
        {.key = params->getWidgetKey(),
         .aspectRatio = params->getValue<double>(Value(u"aspectRatio"_qs), 1.0),
         .child = child});
}

// By default the whole child is scaled to fit inside the box. As the clip defaults to none, a fit
// that makes the child larger than the box, such as cover, shows the overflow unless
// `clipBehavior` is set.
tk::ViewPtr QuorlFittedBoxBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    return tk::make<tk::FittedBox>(
        {.key = params->getWidgetKey(),
         .fit = enumOr(*params, u"fit"_qs, QuorlValueParser::parseBoxFit, tk::BoxFit::contain),
         .alignment = alignment(*params, u"alignment"_qs).value_or(tk::Alignment::center()),
         .clipBehavior =
             enumOr(*params, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::none),
         .child = child});
}

tk::ViewPtr QuorlUnconstrainedBoxBuilder::build(const QuorlParamsRef& params,
                                                const tk::ViewPtr& child) const
{
    return tk::make<tk::UnconstrainedBox>(
        {.key = params->getWidgetKey(),
         .alignment = alignment(*params, u"alignment"_qs).value_or(tk::Alignment::center()),
         .constrainedAxis =
             optionalEnum(*params, u"constrainedAxis"_qs, QuorlValueParser::parseAxis),
         .clipBehavior =
             enumOr(*params, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::none),
         .child = child});
}

// The four limits are separate number parameters rather than one `constraints` object, and each
// missing one is handed on empty by itself. Setting maxWidth alone therefore says nothing about
// the other three.
tk::ViewPtr QuorlOverflowBoxBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    return tk::make<tk::OverflowBox>(
        {.key = params->getWidgetKey(),
         .alignment = alignment(*params, u"alignment"_qs).value_or(tk::Alignment::center()),
         .minWidth = number(*params, u"minWidth"_qs),
         .maxWidth = number(*params, u"maxWidth"_qs),
         .minHeight = number(*params, u"minHeight"_qs),
         .maxHeight = number(*params, u"maxHeight"_qs),
         .child = child});
}

tk::ViewPtr QuorlIntrinsicWidthBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    return tk::make<tk::IntrinsicWidth>({.key = params->getWidgetKey(),
                                         .stepWidth = number(*params, u"stepWidth"_qs),
                                         .stepHeight = number(*params, u"stepHeight"_qs),
                                         .child = child});
}

tk::ViewPtr QuorlIntrinsicHeightBuilder::build(const QuorlParamsRef& params,
                                               const tk::ViewPtr& child) const
{
    return tk::make<tk::IntrinsicHeight>({.key = params->getWidgetKey(), .child = child});
}

// A missing child is replaced by an empty box here, whereas the other builders that use their
// child pass a null one on.
tk::ViewPtr QuorlBaselineBuilder::build(const QuorlParamsRef& params,
                                        const tk::ViewPtr& child) const
{
    return tk::make<tk::Baseline>(
        {.key = params->getWidgetKey(),
         .baseline = params->getValue<double>(Value(u"baseline"_qs), 0.0),
         .baselineType = enumOr(*params, u"baselineType"_qs, QuorlValueParser::parseTextBaseline,
                                tk::TextBaseline::alphabetic),
         .child = childOrEmptyBox(child)});
}

// Without a colour the box is transparent, so the child shows as if it had no background.
tk::ViewPtr QuorlColoredBoxBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    return tk::make<tk::ColoredBox>(
        {.key = params->getWidgetKey(),
         .color = params->getColor(Value(u"color"_qs)).value_or(tk::Color::transparent()),
         .child = child});
}

tk::ViewPtr QuorlDecoratedBoxBuilder::build(const QuorlParamsRef& params,
                                            const tk::ViewPtr& child) const
{
    tk::DecorationPtr boxDecoration = decoration(*params, u"decoration"_qs);
    // An absent decoration is replaced by an empty one that paints nothing, so the view gets an
    // object rather than null and `position` then makes no visible difference.
    if (!boxDecoration)
        boxDecoration = tk::BoxDecoration::make({});
    return tk::make<tk::DecoratedBox>(
        {.key = params->getWidgetKey(),
         .decoration = std::move(boxDecoration),
         .position = enumOr(*params, u"position"_qs, QuorlValueParser::parseDecorationPosition,
                            tk::DecorationPosition::background),
         .child = child});
}

tk::ViewPtr QuorlClipRRectBuilder::build(const QuorlParamsRef& params,
                                         const tk::ViewPtr& child) const
{
    // The radius is parsed from a nested object, which is null when the element gives none. The
    // corners are then square, but the child is still clipped to the rectangle, because the clip
    // defaults to antiAlias here and not to none as in the other builders.
    const QuorlParamsRef radius = object(*params, u"borderRadius"_qs);
    return tk::make<tk::ClipRRect>(
        {.key = params->getWidgetKey(),
         .borderRadius = radius ? QuorlValueParser::parseBorderRadius(*radius) : tk::BorderRadius{},
         .clipBehavior =
             enumOr(*params, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::antiAlias),
         .child = child});
}

// Each default stands by itself: an element that sets only `strokeWidth` keeps the 400 by 400
// fallback size and the default colour.
tk::ViewPtr QuorlPlaceholderBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    return tk::make<tk::Placeholder>(
        {.key = params->getWidgetKey(),
         .color = params->getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF455A64u)),
         .strokeWidth = params->getValue<double>(Value(u"strokeWidth"_qs), 2.0),
         .fallbackWidth = params->getValue<double>(Value(u"fallbackWidth"_qs), 400.0),
         .fallbackHeight = params->getValue<double>(Value(u"fallbackHeight"_qs), 400.0),
         .child = child});
}

tk::ViewPtr QuorlDividerBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    // Only the exact lower-case word selects the vertical line. A missing axis or another
    // spelling, such as "Vertical", gives a horizontal one. The child is ignored, as a divider
    // shows none.
    const bool vertical = params->getValue<QString>(Value(u"axis"_qs)) == u"vertical";
    return dividerLine(*params, vertical ? tk::Axis::vertical : tk::Axis::horizontal);
}

QuorlElementBuilderRef makeBoxBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Built once, at the first call, and only read afterwards. It holds functions rather than
    // builders, so each call makes a fresh instance, and a name set on one does not change
    // another. A new builder class can be reached by name only once it has an entry here.
    static const QHash<QString, Make> builders = {
        {u"Container"_qs, [] { return std::make_shared<QuorlContainerBuilder>(); }},
        {u"Padding"_qs, [] { return std::make_shared<QuorlPaddingBuilder>(); }},
        {u"Align"_qs, [] { return std::make_shared<QuorlAlignBuilder>(); }},
        {u"Center"_qs, [] { return std::make_shared<QuorlCenterBuilder>(); }},
        {u"SizedBox"_qs, [] { return std::make_shared<QuorlSizedBoxBuilder>(); }},
        {u"SizedBox.square"_qs, [] { return std::make_shared<QuorlSizedBoxSquareBuilder>(); }},
        {u"SizedBox.expand"_qs, [] { return std::make_shared<QuorlSizedBoxExpandBuilder>(); }},
        {u"SizedBox.shrink"_qs, [] { return std::make_shared<QuorlSizedBoxShrinkBuilder>(); }},
        {u"ConstrainedBox"_qs, [] { return std::make_shared<QuorlConstrainedBoxBuilder>(); }},
        {u"LimitedBox"_qs, [] { return std::make_shared<QuorlLimitedBoxBuilder>(); }},
        {u"FractionallySizedBox"_qs,
         [] { return std::make_shared<QuorlFractionallySizedBoxBuilder>(); }},
        {u"AspectRatio"_qs, [] { return std::make_shared<QuorlAspectRatioBuilder>(); }},
        {u"FittedBox"_qs, [] { return std::make_shared<QuorlFittedBoxBuilder>(); }},
        {u"UnconstrainedBox"_qs, [] { return std::make_shared<QuorlUnconstrainedBoxBuilder>(); }},
        {u"OverflowBox"_qs, [] { return std::make_shared<QuorlOverflowBoxBuilder>(); }},
        {u"IntrinsicWidth"_qs, [] { return std::make_shared<QuorlIntrinsicWidthBuilder>(); }},
        {u"IntrinsicHeight"_qs, [] { return std::make_shared<QuorlIntrinsicHeightBuilder>(); }},
        {u"Baseline"_qs, [] { return std::make_shared<QuorlBaselineBuilder>(); }},
        {u"ColoredBox"_qs, [] { return std::make_shared<QuorlColoredBoxBuilder>(); }},
        {u"DecoratedBox"_qs, [] { return std::make_shared<QuorlDecoratedBoxBuilder>(); }},
        {u"ClipRRect"_qs, [] { return std::make_shared<QuorlClipRRectBuilder>(); }},
        {u"Placeholder"_qs, [] { return std::make_shared<QuorlPlaceholderBuilder>(); }},
        {u"Divider"_qs, [] { return std::make_shared<QuorlDividerBuilder>(); }},
    };
    // The lookup is case-sensitive and adds nothing to the table. An unknown name gives null, so
    // the caller has to check the result before use. The builder comes back without its name,
    // which is set through setName afterwards.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
