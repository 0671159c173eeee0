/*
 * Maps the parameters of checkboxes, radios, switches and sliders onto toolkit properties. The
 * builds share one pattern: read the current value with a fallback, pass optional looks on unset
 * when they are absent, and let reporting turn the "onChanged" callback into a typed handler. The
 * helpers for divisions and density keep their rules the same wherever they are used. No value is
 * stored between builds, and the factory at the end picks the builder by element name.
 */
#include "render/builders/choices/toggle_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/geometry_parsers.h"

#include "toolkit/cupertino/cupertino_slider.h"
#include "toolkit/cupertino/cupertino_switch.h"
#include "toolkit/material/slider.h"
#include "toolkit/material/toggles.h"
#include "toolkit/painting/outlined_borders.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// A handler that calls the callback with the new value, or none without a callback.
template <class T, class ToValue>
std::function<void(T)> reporting(const QuorlParams& p, ToValue toValue)
{
    // T is the type the toolkit hands to its handler, given by the caller, and toValue turns it
    // into the Value the callback receives. The empty function returned without a callback is what
    // tells the control that it has no handler.
    auto callback = p.getCallbackVariable(Value(u"onChanged"_qs));
    if (!callback)
        return {};
    // Callback and converter are captured by value, because the handler is called long after the
    // parameters of this build may be gone. Capturing p by reference would dangle.
    return [callback, toValue](T changed) {
        quorlCallWithArguments(callback, {{u"value"_qs, toValue(changed)}});
    };
}

// "divisions" as the toolkit's step count; nothing when absent.
std::optional<int> sliderDivisions(const QuorlParams& p)
{
    // Clamped while still 64 bits wide, so the narrowing to int cannot wrap: 5 stays 5, -3 becomes
    // 0 and 5000000000 becomes 1073741824, which is 1 << 30. A written 0 is passed on as 0 and is
    // not the same as an absent count.
    if (auto count = p.get<std::int64_t>(Value(u"divisions"_qs)))
        return int(std::clamp<std::int64_t>(*count, 0, 1 << 30));
    return std::nullopt;
}

std::optional<tk::VisualDensity> visualDensity(const QuorlParams& p)
{
    // Without the object the result is unset and not a default density, so the choice is left to
    // the control.
    if (const QuorlParamsRef density = object(p, u"visualDensity"_qs))
        return parseVisualDensity(*density);
    return std::nullopt;
}

} // namespace

tk::ViewPtr QuorlCheckboxBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    const bool tristate = p.getValue<bool>(Value(u"tristate"_qs), false);
    // Read without a fallback, so that a missing value can be told from false. With tristate it
    // stays empty and shows as mixed, without tristate it becomes false below.
    std::optional<bool> value = p.get<bool>(Value(u"value"_qs));
    // None is the mixed state, which only a tristate checkbox shows.
    if (!value && !tristate)
        value = false;
    // Kept in a variable because shape and side are assigned afterwards, and only when the markup
    // has them. The handler reports the mixed state as a null value and the other two as booleans.
    tk::Checkbox::Props props{
        .key = p.getWidgetKey(),
        .value = value,
        .tristate = tristate,
        .onChanged = reporting<std::optional<bool>>(
            p, [](std::optional<bool> v) { return v ? Value(*v) : Value(); }),
        .activeColor = p.getColor(Value(u"activeColor"_qs)),
        .checkColor = p.getColor(Value(u"checkColor"_qs)),
        .focusColor = p.getColor(Value(u"focusColor"_qs)),
        .hoverColor = p.getColor(Value(u"hoverColor"_qs)),
    };
    // An absent object leaves the property as the toolkit initialises it, and the same goes for
    // side below.
    if (const QuorlParamsRef shape = object(p, u"shape"_qs))
        props.shape = parseOutlinedBorder(*shape);
    if (const QuorlParamsRef side = object(p, u"side"_qs))
        props.side = parseBorderSide(*side);
    props.visualDensity = visualDensity(p);
    return tk::make<tk::Checkbox>(std::move(props));
}

tk::ViewPtr QuorlRadioBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // Value and group value keep whatever type they resolve to, with null for a missing one. The
    // handler's argument is optional too: when the toolkit reports no choice, the callback gets
    // null instead of a radio's value.
    return tk::make<tk::Radio>({
        .key = p.getWidgetKey(),
        .value = p.get<Value>(Value(u"value"_qs)).value_or(Value()),
        .groupValue = p.get<Value>(Value(u"groupValue"_qs)).value_or(Value()),
        .onChanged = reporting<std::optional<Value>>(
            p, [](const std::optional<Value>& v) { return v.value_or(Value()); }),
        .toggleable = p.getValue<bool>(Value(u"toggleable"_qs), false),
        .activeColor = p.getColor(Value(u"activeColor"_qs)),
        .focusColor = p.getColor(Value(u"focusColor"_qs)),
        .hoverColor = p.getColor(Value(u"hoverColor"_qs)),
        .visualDensity = visualDensity(p),
    });
}

tk::ViewPtr QuorlSwitchBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // A missing value shows the switch as off. The colours stay optional, so those left out are
    // for the toolkit to choose.
    return tk::make<tk::Switch>({
        .key = p.getWidgetKey(),
        .value = p.getValue<bool>(Value(u"value"_qs), false),
        .onChanged = reporting<bool>(p, [](bool v) { return Value(v); }),
        .activeThumbColor = p.getColor(Value(u"activeThumbColor"_qs)),
        .activeTrackColor = p.getColor(Value(u"activeTrackColor"_qs)),
        .inactiveThumbColor = p.getColor(Value(u"inactiveThumbColor"_qs)),
        .inactiveTrackColor = p.getColor(Value(u"inactiveTrackColor"_qs)),
        .focusColor = p.getColor(Value(u"focusColor"_qs)),
        .hoverColor = p.getColor(Value(u"hoverColor"_qs)),
    });
}

tk::ViewPtr QuorlSliderBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // The range defaults to 0 to 1. Value, min and max are passed on as read, with no clamping or
    // ordering here, so keeping the value within the range is up to the markup.
    tk::Slider::Props props{
        .key = p.getWidgetKey(),
        .value = p.getValue<double>(Value(u"value"_qs), 0.0),
        .min = p.getValue<double>(Value(u"min"_qs), 0.0),
        .max = p.getValue<double>(Value(u"max"_qs), 1.0),
    };
    props.divisions = sliderDivisions(p);
    props.label = p.get<QString>(Value(u"label"_qs));
    // Continuously while dragging; there are no start and end callbacks.
    props.onChanged = reporting<double>(p, [](double v) { return Value(v); });
    props.activeColor = p.getColor(Value(u"activeColor"_qs));
    props.inactiveColor = p.getColor(Value(u"inactiveColor"_qs));
    props.thumbColor = p.getColor(Value(u"thumbColor"_qs));
    props.secondaryActiveColor = p.getColor(Value(u"secondaryActiveColor"_qs));
    // Has no fallback, unlike the main value: unset means that there is no secondary value, which
    // 0.0 could not express.
    props.secondaryTrackValue = p.get<double>(Value(u"secondaryTrackValue"_qs));
    return tk::make<tk::Slider>(std::move(props));
}

tk::ViewPtr QuorlCupertinoSwitchBuilder::build(const QuorlParamsRef& params,
                                               const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // Uses the same fallback and handler as the material switch, so markup can change between the
    // two without changing its callback.
    return tk::make<tk::CupertinoSwitch>({
        .key = p.getWidgetKey(),
        .value = p.getValue<bool>(Value(u"value"_qs), false),
        .onChanged = reporting<bool>(p, [](bool v) { return Value(v); }),
        .activeTrackColor = p.getColor(Value(u"activeTrackColor"_qs)),
        .thumbColor = p.getColor(Value(u"thumbColor"_qs)),
    });
}

tk::ViewPtr QuorlCupertinoSliderBuilder::build(const QuorlParamsRef& params,
                                               const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // Shares the range defaults and the clamped divisions with the material slider. The thumb
    // colour is the one look given a concrete fallback here, 0xFFFFFFFF, while the active colour
    // may stay unset.
    return tk::make<tk::CupertinoSlider>({
        .key = p.getWidgetKey(),
        .value = p.getValue<double>(Value(u"value"_qs), 0.0),
        .min = p.getValue<double>(Value(u"min"_qs), 0.0),
        .max = p.getValue<double>(Value(u"max"_qs), 1.0),
        .divisions = sliderDivisions(p),
        .onChanged = reporting<double>(p, [](double v) { return Value(v); }),
        .activeColor = p.getColor(Value(u"activeColor"_qs)),
        .thumbColor = p.getColor(Value(u"thumbColor"_qs)).value_or(tk::Color(0xFFFFFFFF)),
    });
}

QuorlElementBuilderRef makeToggleBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Filled once, at the first call. Each match runs its function and so returns a new builder,
    // and an element missing from this table is not found, whatever classes exist for it.
    static const QHash<QString, Make> builders = {
        {u"Checkbox"_qs, [] { return std::make_shared<QuorlCheckboxBuilder>(); }},
        {u"CupertinoSlider"_qs, [] { return std::make_shared<QuorlCupertinoSliderBuilder>(); }},
        {u"CupertinoSwitch"_qs, [] { return std::make_shared<QuorlCupertinoSwitchBuilder>(); }},
        {u"Radio"_qs, [] { return std::make_shared<QuorlRadioBuilder>(); }},
        {u"Slider"_qs, [] { return std::make_shared<QuorlSliderBuilder>(); }},
        {u"Switch"_qs, [] { return std::make_shared<QuorlSwitchBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
