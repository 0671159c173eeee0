/*
 * Builds plain, switch, checkbox and radio list rows from an element's parameters and its
 * children, which are matched to the slots of the row by id. The three control rows share one
 * reader for slots and looks, which in turn uses the reader of common parameters that the plain
 * row calls directly. Each control turns its callback into a handler that reports the new value.
 * The plain row is built inside a builder view instead, because its handlers need a context. All
 * four pass through wrapTileColor last, which adds a surface when a tile colour is set.
 */
#include "render/builders/tiles/list_tile_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/material/material.h"
#include "toolkit/painting/outlined_borders.h"

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// The part under the id built to a view; none when the row has no such child.
tk::ViewPtr rowPart(const std::vector<QuorlElementRef>& children, const QString& id)
{
    // The lookup yields an unbuilt element, so a part is built only when its slot asks for it.
    // Children whose id is not asked for are not shown.
    const QuorlElementRef child = getChildById(children, Value(id));
    return child ? buildWidgetFromQuorlElement(child) : nullptr;
}

// The parameters the four row forms share, but for the tile colours (which "ListTile" reads
// before its builder view builds).
struct CommonTileParams {
    // None means not written, which is kept apart from a written false so that the toolkit can
    // decide.
    std::optional<bool> dense{};
    bool selected = false;
    std::optional<tk::EdgeInsetsGeometry> contentPadding{};
    // Null when no shape is written. The readers below move it out of their local copy, so it must
    // not be used there afterwards.
    std::shared_ptr<const tk::ShapeBorder> shape{};
};

CommonTileParams commonTileParams(const QuorlParams& p)
{
    CommonTileParams common{
        .dense = p.get<bool>(Value(u"dense"_qs)),
        .selected = p.getValue<bool>(Value(u"selected"_qs), false),
    };
    // Padding and shape are set only when they are written, and otherwise stay empty as the struct
    // declares them.
    if (const std::optional<tk::EdgeInsets> padding = insets(p, u"contentPadding"_qs))
        common.contentPadding = *padding;
    if (const QuorlParamsRef shape = object(p, u"shape"_qs))
        common.shape = parseOutlinedBorder(*shape);
    return common;
}

std::optional<tk::VisualDensity> tileVisualDensity(const QuorlParams& p)
{
    // Read for the plain row alone; the control rows share the common parameters but take no
    // density from here.
    if (const QuorlParamsRef density = object(p, u"visualDensity"_qs))
        return parseVisualDensity(*density);
    return std::nullopt;
}

// The parts and looks of a control tile, read from its children and parameters.
tk::ControlTileProps controlTileProps(const QuorlParams& p,
                                      const std::vector<QuorlElementRef>& children)
{
    // The two tile colours are stored in the props built here, and the control builders read them
    // back from there to decide on the surface, so each colour is looked up once.
    CommonTileParams common = commonTileParams(p);
    tk::ControlTileProps tile{
        .title = rowPart(children, u"title"_qs),
        .subtitle = rowPart(children, u"subtitle"_qs),
        .secondary = rowPart(children, u"secondary"_qs),
        .dense = common.dense,
        .selected = common.selected,
        .contentPadding = common.contentPadding,
        .shape = std::move(common.shape),
        .tileColor = p.getColor(Value(u"tileColor"_qs)),
        .selectedTileColor = p.getColor(Value(u"selectedTileColor"_qs)),
    };
    // An absent affinity keeps the default of the props; the parser is asked only about a written
    // word.
    if (const std::optional<QString> affinity = p.get<QString>(Value(u"controlAffinity"_qs)))
        tile.controlAffinity = parseControlAffinity(*affinity);
    return tile;
}

// A handler that calls "onChanged" with the changed value as "value"; none without a callback,
// which leaves the control disabled.
template <class T, class ToValue>
std::function<void(T)> reportingChange(const QuorlParams& p, ToValue toValue)
{
    // The callback is looked up when the row is built, not when the control changes. The handler
    // keeps its own copies of the callback and the converter and no reference to the parameters,
    // so it can run after build has returned.
    auto callback = p.getCallbackVariable(Value(u"onChanged"_qs));
    if (!callback)
        return {};
    return [callback, toValue](T changed) {
        quorlCallWithArguments(callback, {{u"value"_qs, toValue(changed)}});
    };
}

// A handler run from the tile's place in the tree; none when there is nothing to run.
std::function<void()> runFrom(tk::BuildContext& context, const QuorlVoidCallback& handler)
{
    // An empty function rather than one that does nothing lets the tile see that there is no
    // handler.
    if (!handler)
        return {};
    // Keeps the address of the context, not a copy, so the handler may run only while the tile's
    // place in the tree exists.
    return [place = &context, handler] { handler(*place); };
}

} // namespace

// ---- Shared

tk::ListTileControlAffinity parseControlAffinity(QStringView text)
{
    // "platform" and any unknown word share the last return, so a misspelt value acts like the
    // platform's own placement.
    if (text == u"leading")
        return tk::ListTileControlAffinity::leading;
    if (text == u"trailing")
        return tk::ListTileControlAffinity::trailing;
    return tk::ListTileControlAffinity::platform;
}

tk::ViewPtr wrapTileColor(tk::ViewPtr tile, std::optional<tk::Color> selectedTileColor,
                          std::optional<tk::Color> tileColor)
{
    // Either colour is enough to need the surface, even if the row is not selected now. Without
    // both, the tile is returned as it came and the tree gains no extra level.
    if (!selectedTileColor && !tileColor)
        return tile;
    // The tile paints its colour as ink, which needs a surface; a surface of its own keeps the
    // colour and the splash to this row instead of the nearest one above.
    return tk::make<tk::Material>(
        {.type = tk::MaterialType::transparency, .child = std::move(tile)});
}

// ---- ListTile

tk::ListTileTitleAlignment QuorlListTileBuilder::parseTitleAlignment(QStringView text)
{
    if (text == u"top")
        return tk::ListTileTitleAlignment::top;
    if (text == u"center")
        return tk::ListTileTitleAlignment::center;
    if (text == u"bottom")
        return tk::ListTileTitleAlignment::bottom;
    if (text == u"titleHeight")
        return tk::ListTileTitleAlignment::titleHeight;
    // Reached by "threeLine" as well as by any unknown word. An absent value does not come here,
    // since the caller parses only a written one.
    return tk::ListTileTitleAlignment::threeLine;
}

tk::ViewPtr QuorlListTileBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    // Handlers and tile colours are read once here, ahead of the builder view, and are then
    // captured by it.
    const QuorlVoidCallback onTap = params->getVoidCallback(Value(u"onTap"_qs));
    const QuorlVoidCallback onLongPress = params->getVoidCallback(Value(u"onLongPress"_qs));
    const std::optional<tk::Color> tileColor = params->getColor(Value(u"tileColor"_qs));
    const std::optional<tk::Color> selectedTileColor =
        params->getColor(Value(u"selectedTileColor"_qs));
    // The handlers run from the tile's own place, so an action reaches the handlers above it.
    return tk::make<tk::Builder>({.builder = [=](tk::BuildContext& context) -> tk::ViewPtr {
        // This runs when the toolkit builds the view, which is after the outer build has returned.
        // The lambda therefore captures by value: it holds its own copy of the parameter reference
        // and of the child list, and reads the remaining parameters and builds the parts each time
        // it runs.
        const QuorlParams& p = *params;
        CommonTileParams common = commonTileParams(p);
        tk::ListTile::Props props{
            .key = p.getWidgetKey(),
            .leading = rowPart(children, u"leading"_qs),
            .title = rowPart(children, u"title"_qs),
            .subtitle = rowPart(children, u"subtitle"_qs),
            .trailing = rowPart(children, u"trailing"_qs),
            .isThreeLine = p.getValue<bool>(Value(u"isThreeLine"_qs), false),
            .dense = common.dense,
            .visualDensity = tileVisualDensity(p),
            .shape = std::move(common.shape),
            .contentPadding = common.contentPadding,
            .enabled = p.getValue<bool>(Value(u"enabled"_qs), true),
            .onTap = runFrom(context, onTap),
            .onLongPress = runFrom(context, onLongPress),
            .selected = common.selected,
            .selectedColor = p.getColor(Value(u"selectedColor"_qs)),
            .iconColor = p.getColor(Value(u"iconColor"_qs)),
            .textColor = p.getColor(Value(u"textColor"_qs)),
            .tileColor = tileColor,
            .selectedTileColor = selectedTileColor,
            .horizontalTitleGap = p.get<double>(Value(u"horizontalTitleGap"_qs)),
            .minVerticalPadding = p.get<double>(Value(u"minVerticalPadding"_qs)),
            .minLeadingWidth = p.get<double>(Value(u"minLeadingWidth"_qs)),
        };
        if (const std::optional<QString> alignment = p.get<QString>(Value(u"titleAlignment"_qs)))
            props.titleAlignment = parseTitleAlignment(*alignment);
        // The key sits on the tile itself, so when a surface is added it is the inner view that
        // carries the key.
        return wrapTileColor(tk::make<tk::ListTile>(std::move(props)), selectedTileColor,
                             tileColor);
    }});
}

// ---- Control tiles

tk::ViewPtr QuorlSwitchListTileBuilder::build(const QuorlParamsRef& params,
                                              const std::vector<QuorlElementRef>& children) const
{
    // A missing "value" shows the switch as off. The row does not store a change: it reports it
    // through "onChanged", and the shown state comes from the parameters again at the next build.
    const QuorlParams& p = *params;
    tk::SwitchListTile::Props props{
        .key = p.getWidgetKey(),
        .value = p.getValue<bool>(Value(u"value"_qs), false),
        .onChanged = reportingChange<bool>(p, [](bool v) { return Value(v); }),
        .activeThumbColor = p.getColor(Value(u"activeThumbColor"_qs)),
        .activeTrackColor = p.getColor(Value(u"activeTrackColor"_qs)),
        .inactiveThumbColor = p.getColor(Value(u"inactiveThumbColor"_qs)),
        .inactiveTrackColor = p.getColor(Value(u"inactiveTrackColor"_qs)),
        .tile = controlTileProps(p, children),
    };
    // Copied out before the props are moved. Function arguments are evaluated in no fixed order,
    // so reading the colours from the props inside the call below could read them after the move.
    // The checkbox and radio rows do the same.
    const auto selectedTileColor = props.tile.selectedTileColor;
    const auto tileColor = props.tile.tileColor;
    return wrapTileColor(tk::make<tk::SwitchListTile>(std::move(props)), selectedTileColor,
                         tileColor);
}

tk::ViewPtr QuorlCheckboxListTileBuilder::build(const QuorlParamsRef& params,
                                                const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    const bool tristate = p.getValue<bool>(Value(u"tristate"_qs), false);
    // Read without a default so that none survives. With no value written, a tristate box shows
    // the mixed state and a plain one shows unchecked.
    std::optional<bool> value = p.get<bool>(Value(u"value"_qs));
    // None is the mixed state, which only a tristate box shows.
    if (!value && !tristate)
        value = false;
    // The handler takes an optional, as the box can change to mixed; that state reaches the
    // callback as a null "value", while the others arrive as true or false.
    tk::CheckboxListTile::Props props{
        .key = p.getWidgetKey(),
        .value = value,
        .tristate = tristate,
        .onChanged = reportingChange<std::optional<bool>>(
            p, [](std::optional<bool> v) { return v ? Value(*v) : Value(); }),
        .activeColor = p.getColor(Value(u"activeColor"_qs)),
        .checkColor = p.getColor(Value(u"checkColor"_qs)),
        .tile = controlTileProps(p, children),
    };
    // Without a written side object the box keeps the outline that the props start with.
    if (const QuorlParamsRef side = object(p, u"side"_qs))
        props.side = parseBorderSide(*side);
    const auto selectedTileColor = props.tile.selectedTileColor;
    const auto tileColor = props.tile.tileColor;
    return wrapTileColor(tk::make<tk::CheckboxListTile>(std::move(props)), selectedTileColor,
                         tileColor);
}

tk::ViewPtr QuorlRadioListTileBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // "value" and "groupValue" may be of any type, since a radio row is chosen by comparing the
    // two; an absent one becomes a null value. A change to none, which a toggleable row can make
    // when its choice is cleared, is likewise reported as null.
    tk::RadioListTile::Props props{
        .key = p.getWidgetKey(),
        .value = p.get<Value>(Value(u"value"_qs)).value_or(Value()),
        .groupValue = p.get<Value>(Value(u"groupValue"_qs)).value_or(Value()),
        .toggleable = p.getValue<bool>(Value(u"toggleable"_qs), false),
        .onChanged = reportingChange<std::optional<Value>>(
            p, [](const std::optional<Value>& v) { return v.value_or(Value()); }),
        .activeColor = p.getColor(Value(u"activeColor"_qs)),
        .tile = controlTileProps(p, children),
    };
    const auto selectedTileColor = props.tile.selectedTileColor;
    const auto tileColor = props.tile.tileColor;
    return wrapTileColor(tk::make<tk::RadioListTile>(std::move(props)), selectedTileColor,
                         tileColor);
}

} // namespace quorl
