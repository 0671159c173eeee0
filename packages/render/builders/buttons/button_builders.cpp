/*
 * Builds the button views in two stages. The build methods read the parameters at once, then
 * return a tk::Builder whose closure makes the actual button when the toolkit supplies a build
 * context. The second stage exists because handlers need that context: at() binds a handler to it,
 * and only then does the handler become the button's onPressed. The builder classes hold no state
 * of their own; the one thing shared between calls is the constant name table in
 * makeButtonBuilder, which creates a new builder for each successful lookup.
 */
#include "render/builders/buttons/button_builders.h"

#include "render/builders/builder_reads.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/material/buttons.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/layout_views.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// A handler run from the button's place.
std::function<void()> at(tk::BuildContext& context, const QuorlVoidCallback& handler)
{
    // An empty handler must stay an empty function. Wrapping it would give the toolkit a callable
    // onPressed, and the button would look enabled while doing nothing.
    if (!handler)
        return {};
    // The callback holds the address of the context and its own copy of the handler, so it may run
    // only while that context is alive. That is why it is made anew inside the builder closure and
    // not stored elsewhere.
    return [place = &context, handler] { handler(*place); };
}

std::optional<tk::ButtonStyle> buttonStyle(const QuorlParams& p)
{
    if (const QuorlParamsRef style = object(p, u"style"_qs))
        return parseButtonStyle(*style);
    return std::nullopt;
}

// The four text buttons share one build; `Button` is the toolkit's view.
template <class Button>
tk::ViewPtr textButton(const QuorlParams& p, const tk::ViewPtr& child, bool emptyWithoutChild)
{
    // Everything the closure below needs is read into locals here. Naming p inside the closure
    // would make its [=] capture copy the whole QuorlParams object.
    const QuorlVoidCallback onPressed = p.getVoidCallback(Value(u"onPressed"_qs));
    const QuorlVoidCallback onHover = p.getVoidCallback(Value(u"onHover"_qs));
    const QuorlVoidCallback onExit = p.getVoidCallback(Value(u"onExit"_qs));
    const std::optional<tk::ButtonStyle> style = buttonStyle(p);
    const tk::KeyPtr key = p.getWidgetKey();
    // The empty box takes over the element's key, so the element is keyed alike with and without a
    // child. When the flag is false, a null child goes on into the button's props.
    if (!child && emptyWithoutChild)
        return emptyBox(key);
    // The key is given to the button inside; the tk::Builder around it has none.
    return tk::make<tk::Builder>({.builder = [=](tk::BuildContext& context) -> tk::ViewPtr {
        tk::ButtonProps props{.key = key, .onPressed = at(context, onPressed), .style = style};
        // The hover callback is set only when at least one of the two handlers exists. It serves
        // both directions: with only onExit given, entering (inside is true) matches neither
        // branch and does nothing, while leaving (inside is false) runs onExit.
        if (onHover || onExit) {
            props.onHover = [place = &context, onHover, onExit](bool inside) {
                if (inside && onHover)
                    onHover(*place);
                else if (!inside && onExit)
                    onExit(*place);
            };
        }
        props.child = child;
        return tk::make<Button>(std::move(props));
    }});
}

} // namespace

// Passes false, so unlike the other three text buttons this one is built even without a child.
tk::ViewPtr QuorlElevatedButtonBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    return textButton<tk::ElevatedButton>(*params, child, false);
}

tk::ViewPtr QuorlFilledButtonBuilder::build(const QuorlParamsRef& params,
                                            const tk::ViewPtr& child) const
{
    return textButton<tk::FilledButton>(*params, child, true);
}

tk::ViewPtr QuorlOutlinedButtonBuilder::build(const QuorlParamsRef& params,
                                              const tk::ViewPtr& child) const
{
    return textButton<tk::OutlinedButton>(*params, child, true);
}

tk::ViewPtr QuorlTextButtonBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    return textButton<tk::TextButton>(*params, child, true);
}

// The child is the icon. Everything except onPressed is collected in props up front, since only
// the handler depends on the build context.
tk::ViewPtr QuorlIconButtonBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const QuorlVoidCallback onPressed = p.getVoidCallback(Value(u"onPressed"_qs));
    tk::IconButton::Props props{
        .key = p.getWidgetKey(),
        .icon = child,
        .iconSize = p.get<double>(Value(u"iconSize"_qs)),
        .color = p.getColor(Value(u"color"_qs)),
        .splashRadius = p.get<double>(Value(u"splashRadius"_qs)),
        .tooltip = p.get<QString>(Value(u"tooltip"_qs)),
        .padding = insets(p, u"padding"_qs),
        .splashColor = p.getColor(Value(u"splashColor"_qs)),
        .highlightColor = p.getColor(Value(u"highlightColor"_qs)),
    };
    props.disabledColor = p.getColor(Value(u"disabledColor"_qs));
    if (const QuorlParamsRef density = object(p, u"visualDensity"_qs))
        props.visualDensity = parseVisualDensity(*density);
    props.style = buttonStyle(p);
    // Checked after props is filled because the key is taken from there.
    if (!child)
        return emptyBox(props.key);
    return tk::make<tk::Builder>({.builder = [props, onPressed](tk::BuildContext& context) {
        // The captured props are const inside the closure, and the closure can run more than once.
        // Each run therefore fills in a fresh copy and binds the handler to the context of that
        // run.
        tk::IconButton::Props pressed = props;
        pressed.onPressed = at(context, onPressed);
        return tk::make<tk::IconButton>(std::move(pressed));
    }});
}

// There is no check for a missing child here: the button is made anyway, with a null child.
tk::ViewPtr QuorlFloatingActionButtonBuilder::build(const QuorlParamsRef& params,
                                                    const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const QuorlVoidCallback onPressed = p.getVoidCallback(Value(u"onPressed"_qs));
    tk::FloatingActionButton::Props props{
        .key = p.getWidgetKey(),
        .tooltip = p.get<QString>(Value(u"tooltip"_qs)),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .foregroundColor = p.getColor(Value(u"foregroundColor"_qs)),
        .elevation = p.get<double>(Value(u"elevation"_qs)),
        .mini = p.getValue<bool>(Value(u"mini"_qs), false),
    };
    // Assigned only when a shape object is given, so otherwise the initial value in Props stays.
    if (const QuorlParamsRef shape = object(p, u"shape"_qs))
        props.shape = parseOutlinedBorder(*shape);
    props.heroTag = p.get<QString>(Value(u"heroTag"_qs));
    props.child = child;
    return tk::make<tk::Builder>({.builder = [props, onPressed](tk::BuildContext& context) {
        tk::FloatingActionButton::Props pressed = props;
        pressed.onPressed = at(context, onPressed);
        return tk::make<tk::FloatingActionButton>(std::move(pressed));
    }});
}

tk::ViewPtr QuorlCupertinoButtonBuilder::build(const QuorlParamsRef& params,
                                               const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const QuorlVoidCallback onPressed = p.getVoidCallback(Value(u"onPressed"_qs));
    // The variant stays optional: an empty optional equals neither name, so an absent variant
    // falls through to plain. The comparison is exact, so "Filled" with a capital is plain too.
    const std::optional<QString> variant = p.get<QString>(Value(u"variant"_qs));
    tk::CupertinoButton::Props props{
        .key = p.getWidgetKey(),
        // Any other variant, or none, is the plain style.
        .style = variant == u"filled"   ? tk::CupertinoButtonStyle::filled
                 : variant == u"tinted" ? tk::CupertinoButtonStyle::tinted
                                        : tk::CupertinoButtonStyle::plain,
        .color = p.getColor(Value(u"color"_qs)),
        .foregroundColor = p.getColor(Value(u"foregroundColor"_qs)),
        // The toolkit uses it for the plain style only; filled and tinted buttons always show
        // the tertiary system fill when disabled.
        .disabledColor = p.getColor(Value(u"disabledColor"_qs)),
    };
    // Padding and border radius overwrite the values in Props only when given. The minimum size
    // and pressed opacity are instead always written, with 44.0 and 0.4 as the fallbacks used
    // here.
    if (const std::optional<tk::EdgeInsets> padding = insets(p, u"padding"_qs))
        props.padding = *padding;
    if (const QuorlParamsRef radius = object(p, u"borderRadius"_qs))
        props.borderRadius = parseBorderRadius(*radius);
    props.minimumSize = p.getValue<double>(Value(u"minimumSize"_qs), 44.0);
    props.pressedOpacity = p.getValue<double>(Value(u"pressedOpacity"_qs), 0.4);
    if (!child)
        return emptyBox(props.key);
    props.child = child;
    return tk::make<tk::Builder>({.builder = [props, onPressed](tk::BuildContext& context) {
        tk::CupertinoButton::Props pressed = props;
        pressed.onPressed = at(context, onPressed);
        return tk::make<tk::CupertinoButton>(std::move(pressed));
    }});
}

QuorlElementBuilderRef makeButtonBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Built once, on the first call, and constant afterwards. It stores factories and not
    // builders, so a builder is created only for the name asked for.
    static const QHash<QString, Make> builders = {
        {u"CupertinoButton"_qs, [] { return std::make_shared<QuorlCupertinoButtonBuilder>(); }},
        {u"ElevatedButton"_qs, [] { return std::make_shared<QuorlElevatedButtonBuilder>(); }},
        {u"FilledButton"_qs, [] { return std::make_shared<QuorlFilledButtonBuilder>(); }},
        {u"FloatingActionButton"_qs,
         [] { return std::make_shared<QuorlFloatingActionButtonBuilder>(); }},
        {u"IconButton"_qs, [] { return std::make_shared<QuorlIconButtonBuilder>(); }},
        {u"OutlinedButton"_qs, [] { return std::make_shared<QuorlOutlinedButtonBuilder>(); }},
        {u"TextButton"_qs, [] { return std::make_shared<QuorlTextButtonBuilder>(); }},
    };
    // The end check has to come before the call: a missing entry has no factory to run, and null
    // is the answer callers must expect for an unknown name.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
