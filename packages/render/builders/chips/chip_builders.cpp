/*
 * Builds the chip views from slot children and shared styling. The build methods look for the
 * label slot first and settle for a keyed empty box without one. Chips with press or delete
 * handlers are then made inside atChipPlace, because runFromChip needs the build context;
 * ChoiceChip and FilterChip have only onSelected, which needs no context, so they are made
 * directly. chipStyle reads the common looks, and the builders add what is particular to their
 * kind before handing the style over.
 */
#include "render/builders/chips/chip_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/frame/slot_views.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/material/chip.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/layout_views.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// Wraps the insets in the geometry type that ChipStyle takes. No scope is passed, so only pixel
// sides count, and an absent object stays empty instead of becoming zero insets.
std::optional<tk::EdgeInsetsGeometry> chipInsets(const QuorlParams& p, const QString& key)
{
    if (const std::optional<tk::EdgeInsets> given = insets(p, key))
        return tk::EdgeInsetsGeometry(*given);
    return std::nullopt;
}

// The looks every chip reads; the selection colours only where `selectable`.
tk::ChipStyle chipStyle(const QuorlParams& p, bool selectable)
{
    // Starts from a default ChipStyle. Shape, side and density are assigned only when their object
    // is present, so otherwise the defaults of ChipStyle stay.
    tk::ChipStyle style;
    style.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    style.shadowColor = p.getColor(Value(u"shadowColor"_qs));
    style.surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs));
    if (const QuorlParamsRef shape = object(p, u"shape"_qs))
        style.shape = parseOutlinedBorder(*shape);
    if (const QuorlParamsRef side = object(p, u"side"_qs))
        style.side = parseBorderSide(*side);
    style.padding = chipInsets(p, u"padding"_qs);
    style.labelPadding = chipInsets(p, u"labelPadding"_qs);
    style.elevation = p.get<double>(Value(u"elevation"_qs));
    if (const QuorlParamsRef density = object(p, u"visualDensity"_qs))
        style.visualDensity = parseVisualDensity(*density);
    style.labelStyle = textStyle(p, u"labelStyle"_qs);
    // True for the input, choice and filter chips. On the other two, "selectedColor" and
    // "disabledColor" are not read at all, so giving them has no effect.
    if (selectable) {
        style.selectedColor = p.getColor(Value(u"selectedColor"_qs));
        style.disabledColor = p.getColor(Value(u"disabledColor"_qs));
    }
    return style;
}

// The document's "onSelected" callback, called with {"selected": new state}; empty without one.
std::function<void(bool)> selectedCallback(const QuorlParams& p)
{
    // The closure keeps its own hold on the callback and needs nothing else from the parameters.
    // When a chip with "selected" false reports true, the callback gets {"selected": true}; one
    // written as (s) {...} finds the same value under s, as it is the first argument.
    if (auto callback = p.getCallbackVariable(Value(u"onSelected"_qs))) {
        return [callback](bool selected) {
            quorlCallWithArguments(callback, {{u"selected"_qs, Value(selected)}});
        };
    }
    return {};
}

// A handler run from the chip's place; empty when there is nothing to run.
std::function<void()> runFromChip(tk::BuildContext& context, const QuorlVoidCallback& handler)
{
    if (!handler)
        return {};
    // Keeps the address of the context, so the callback is valid only as long as that context.
    // Create it inside the atChipPlace closure, never before it.
    return [place = &context, handler] { handler(*place); };
}

// The chips with press or delete handlers are built inside a builder view, whose place the
// handlers run from.
tk::ViewPtr atChipPlace(std::function<tk::ViewPtr(tk::BuildContext&)> build)
{
    return tk::make<tk::Builder>({.builder = std::move(build)});
}

} // namespace

tk::ViewPtr QuorlChipBuilder::build(const QuorlParamsRef& params,
                                    const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // The label is resolved before the closure is made, so a chip without one returns at once and
    // needs no build context.
    tk::ViewPtr label = quorlSlotView(children, u"label");
    if (!label)
        return emptyBox(p.getWidgetKey());
    const QuorlVoidCallback onDeleted = p.getVoidCallback(Value(u"onDeleted"_qs));
    // The closure runs after build has returned, so it captures params and children by value and
    // takes its own p from the captured params. Avatar, delete icon and style are worked out again
    // on each run, while the label found above is reused.
    return atChipPlace([params, children, label, onDeleted](tk::BuildContext& context) {
        const QuorlParams& p = *params;
        return tk::make<tk::Chip>({
            .key = p.getWidgetKey(),
            .avatar = quorlSlotView(children, u"avatar"),
            .label = label,
            .deleteIcon = quorlSlotView(children, u"deleteIcon"),
            .onDeleted = runFromChip(context, onDeleted),
            .style = chipStyle(p, false),
        });
    });
}

tk::ViewPtr QuorlInputChipBuilder::build(const QuorlParamsRef& params,
                                         const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    tk::ViewPtr label = quorlSlotView(children, u"label");
    if (!label)
        return emptyBox(p.getWidgetKey());
    const QuorlVoidCallback onDeleted = p.getVoidCallback(Value(u"onDeleted"_qs));
    const QuorlVoidCallback onPressed = p.getVoidCallback(Value(u"onPressed"_qs));
    // Made outside the closure, unlike the press and delete callbacks, since it does not depend on
    // the context.
    const std::function<void(bool)> onSelected = selectedCallback(p);
    return atChipPlace(
        [params, children, label, onDeleted, onPressed, onSelected](tk::BuildContext& context) {
            const QuorlParams& p = *params;
            tk::ChipStyle style = chipStyle(p, true);
            // chipStyle leaves the press elevation out because the plain Chip does not read it;
            // the other four kinds set it themselves.
            style.pressElevation = p.get<double>(Value(u"pressElevation"_qs));
            return tk::make<tk::InputChip>({
                .key = p.getWidgetKey(),
                .avatar = quorlSlotView(children, u"avatar"),
                .label = label,
                .deleteIcon = quorlSlotView(children, u"deleteIcon"),
                .onDeleted = runFromChip(context, onDeleted),
                .onSelected = onSelected,
                .onPressed = runFromChip(context, onPressed),
                .selected = p.getValue<bool>(Value(u"selected"_qs), false),
                .style = std::move(style),
            });
        });
}

// Styled as not selectable, so it takes a press elevation but no selection or disabled colour.
tk::ViewPtr QuorlActionChipBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    tk::ViewPtr label = quorlSlotView(children, u"label");
    if (!label)
        return emptyBox(p.getWidgetKey());
    const QuorlVoidCallback onPressed = p.getVoidCallback(Value(u"onPressed"_qs));
    return atChipPlace([params, children, label, onPressed](tk::BuildContext& context) {
        const QuorlParams& p = *params;
        tk::ChipStyle style = chipStyle(p, false);
        style.pressElevation = p.get<double>(Value(u"pressElevation"_qs));
        return tk::make<tk::ActionChip>({
            .key = p.getWidgetKey(),
            .avatar = quorlSlotView(children, u"avatar"),
            .label = label,
            .onPressed = runFromChip(context, onPressed),
            .style = std::move(style),
        });
    });
}

// No closure is involved, so the parameters are read once, during build, and the label can be
// moved into the chip instead of copied.
tk::ViewPtr QuorlChoiceChipBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    tk::ViewPtr label = quorlSlotView(children, u"label");
    if (!label)
        return emptyBox(p.getWidgetKey());
    tk::ChipStyle style = chipStyle(p, true);
    style.pressElevation = p.get<double>(Value(u"pressElevation"_qs));
    // The selected state comes from the parameters alone. Nothing here remembers a tap, so the
    // chip shows a new state only when it is built again with a changed "selected".
    return tk::make<tk::ChoiceChip>({
        .key = p.getWidgetKey(),
        .avatar = quorlSlotView(children, u"avatar"),
        .label = std::move(label),
        .selected = p.getValue<bool>(Value(u"selected"_qs), false),
        .onSelected = selectedCallback(p),
        .style = std::move(style),
    });
}

tk::ViewPtr QuorlFilterChipBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    tk::ViewPtr label = quorlSlotView(children, u"label");
    if (!label)
        return emptyBox(p.getWidgetKey());
    // The style must be complete before it is moved into the chip below, so the press elevation
    // and the checkmark colour, which only this kind reads, are added first.
    tk::ChipStyle style = chipStyle(p, true);
    style.pressElevation = p.get<double>(Value(u"pressElevation"_qs));
    style.checkmarkColor = p.getColor(Value(u"checkmarkColor"_qs));
    return tk::make<tk::FilterChip>({
        .key = p.getWidgetKey(),
        .avatar = quorlSlotView(children, u"avatar"),
        .label = std::move(label),
        .selected = p.getValue<bool>(Value(u"selected"_qs), false),
        .onSelected = selectedCallback(p),
        .style = std::move(style),
    });
}

QuorlElementBuilderRef makeChipBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // A constant table of factories, filled on the first call. Names must match exactly, and each
    // hit creates a new builder.
    static const QHash<QString, Make> builders = {
        {u"ActionChip"_qs, [] { return std::make_shared<QuorlActionChipBuilder>(); }},
        {u"Chip"_qs, [] { return std::make_shared<QuorlChipBuilder>(); }},
        {u"ChoiceChip"_qs, [] { return std::make_shared<QuorlChoiceChipBuilder>(); }},
        {u"FilterChip"_qs, [] { return std::make_shared<QuorlFilterChipBuilder>(); }},
        {u"InputChip"_qs, [] { return std::make_shared<QuorlInputChipBuilder>(); }},
    };
    // An unknown name ends here with null, so the result has to be checked before use.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
