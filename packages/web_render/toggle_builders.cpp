/*
 * Turns the markup's value controls (slider, checkbox, radio, switches) into HTML.
 * WebControlBuilder collects the parameters in one table, picks the kind from its class name and
 * asks whether the value follows a variable or an expression. A fixed value gives a drawing alone:
 * spans whose classes and CSS variables hold the state. A followed value adds a native input with
 * a value binding and, where there is a callback, a change binding; it sits in the same shell,
 * ahead of the drawing. The Cupertino slider and the activity indicator take a path of their own,
 * with inline styles and no input.
 */
#include "web_render/toggle_builders.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/binding_script.h"
#include "web_render/builder_support.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace quorl {

namespace {

using web_builders::colourAt;
using web_builders::colourOf;
using web_params::key;

// The parameters the value controls read, found in one walk over the element.
enum class ControlParam : std::uint8_t {
    // The enumerators stand in the order of kControlParamNames, so that a number is the position
    // of its name: value is 0, groupValue is 1 and activeTrackColor is 13.
    value,
    groupValue,
    onChanged,
    min,
    max,
    divisions,
    activeColor,
    thumbColor,
    inactiveColor,
    tristate,
    checkColor,
    shape,
    side,
    activeTrackColor,
    // This stays last, so that its number, 14, is how many parameters there are.
    count
};

constexpr ParamNames kControlParamNames({u"value", u"groupValue", u"onChanged", u"min", u"max",
                                         u"divisions", u"activeColor", u"thumbColor",
                                         u"inactiveColor", u"tristate", u"checkColor", u"shape",
                                         u"side", u"activeTrackColor"});
// Catches a parameter added to one of the two lists but not the other. It compares sizes only, so
// the matching order has to be kept by hand.
static_assert(kControlParamNames.size() == std::size_t(ControlParam::count));

using ControlParams = NamedParams<ControlParam, std::size_t(ControlParam::count)>;

// The parameter that holds the control's value: "value", or "groupValue" for a radio.
ControlParam valueParam(QStringView name)
{
    return name == u"groupValue" ? ControlParam::groupValue : ControlParam::value;
}

// The two switch kinds share their drawing code but use activeColor for different parts.
enum class ControlKind { slider, checkbox, radio, toggle, cupertinoToggle };

// Chooses the kind by the builder's class name; a name that is not listed is treated as a
// checkbox.
ControlKind kindOf(QStringView className)
{
    if (className == u"SliderWebBuilder")
        return ControlKind::slider;
    if (className == u"RadioWebBuilder")
        return ControlKind::radio;
    if (className == u"SwitchWebBuilder")
        return ControlKind::toggle;
    if (className == u"CupertinoSwitchWebBuilder")
        return ControlKind::cupertinoToggle;
    return ControlKind::checkbox;
}

// Looks the parameter up by name, for the builders that have no ControlParams table. A missing or
// non-finite number gives the fallback.
double controlNumber(const QuorlElement& element, const char16_t* name, double fallback)
{
    return web_builders::finiteNumberAt(element, key(name)).value_or(fallback);
}

// The counterpart for a parameter already found in the table, where null stands for an absent one.
double storedNumber(const Value* stored, double fallback)
{
    return web_builders::finiteNumberOf(stored).value_or(fallback);
}

// The user can change the control only through its change handler.
bool enabled(const ControlParams& params)
{
    // Being present is enough here. The event binding made in build() asks for more: a value that
    // cbOf recognises as a callback.
    return params[ControlParam::onChanged] != nullptr;
}

// A missing or null first value matches nothing, so a radio without a value is not shown as chosen
// when its group value is null too.
bool sameValue(const std::optional<Value>& a, const std::optional<Value>& b)
{
    return a && !a->isNull() && b && *a == *b;
}

// A radio is on when its own value equals the value of its group.
bool radioOn(const ControlParams& params)
{
    return sameValue(ElementRead::readOf(params[ControlParam::value]),
                     ElementRead::readOf(params[ControlParam::groupValue]));
}

// The outer span of a control, made first so that the control's variables go straight into its
// styles.
struct Shell {
    explicit Shell(WebNodeArena& nodes)
        : node(nodes.make(QStringLiteral("span")))
    {}
    // CSS variables are ordinary entries of the node's inline style, so there is nothing to copy
    // over later.
    [[nodiscard]] OrderedTextMap& vars() { return node->styles; }

    WebNode* node;
    // The class that names the kind, such as "rctl-cb", used when the state adds further classes.
    QString kind;
    // "rctl " and the kind: the classes of an enabled control that is neither on nor mixed.
    QString plainClasses;
    // Both states become classes only for a drawing without an input; see controlShell.
    bool on = false;
    bool mixed = false;
    // Spans to go inside the box; the slider fills this with its fill and knob, the others leave
    // it empty.
    std::vector<WebNode*> extra;
};

// Finishes a shell: sets its classes and adds the input, if there is one, and the box. The on and
// mixed classes are left out beside an input, because a followed value can change in the page
// while these classes are fixed at build time. A fixed, ticked checkbox without a handler gets
// "rctl rctl-cb rctl-on rctl-dis".
WebNode* controlShell(WebNodeArena& nodes, bool isEnabled, WebNode* input, Shell&& shell)
{
    // One text made at once rather than grown word by word.
    const QStringView on = shell.on && !input ? QStringView(u" rctl-on") : QStringView();
    const QStringView mixed = shell.mixed && !input ? QStringView(u" rctl-mix") : QStringView();
    const QStringView disabled = !isEnabled ? QStringView(u" rctl-dis") : QStringView();
    WebNode* node = shell.node;
    // With no state to add, the ready text is used and nothing is joined.
    if (on.isEmpty() && mixed.isEmpty() && disabled.isEmpty())
        node->attributes.set(key(u"class"), shell.plainClasses);
    else
        node->attributes.set(key(u"class"),
                             QStringLiteral("rctl ") + shell.kind + on + mixed + disabled);
    node->children.reserve(input ? 2 : 1);
    // The input goes before the box, since CSS sibling selectors reach only later siblings: a rule
    // on the input's state can then style the box.
    if (input)
        node->children.push_back(input);
    WebNode* box = nodes.make(QStringLiteral("span"));
    box->attributes.set(key(u"class"), QStringLiteral("rctl-box"));
    // The spans are moved out, so the shell must not be used for them again.
    box->children = std::move(shell.extra);
    node->children.push_back(box);
    return node;
}

// Sets the active colour only for an enabled control, so a disabled one keeps the stylesheet's
// look.
void setActive(OrderedTextMap& vars, const ControlParams& params)
{
    if (!enabled(params))
        return;
    if (std::optional<QString> active = colourOf(params[ControlParam::activeColor]))
        vars.set(key(u"--rctl-active"), *active);
}

WebNode* classSpan(WebNodeArena& nodes, const char16_t* name)
{
    WebNode* node = nodes.make(QStringLiteral("span"));
    node->attributes.set(key(u"class"), key(name));
    return node;
}

// The variable or expression a control's value follows, or null for a fixed value.
const Value* boundSource(const Value* raw)
{
    if (!raw)
        return nullptr;
    // The pointer given in is handed back, not a copy, so it lives only as long as the stored
    // parameter.
    if (ElementRead::variableOf(*raw) || ElementRead::expressionOf(*raw))
        return raw;
    return nullptr;
}

// A slider's range and value, read once for its input and its drawing.
struct SliderRange {
    // This range of 0 to 1 is also what sliderRange uses when min or max is absent.
    double min = 0;
    double max = 1;
    // The minimum is needed as text for both the input's attribute and a CSS variable, so it is
    // formatted once.
    QString minText;
    // The value's build-time value, none when absent.
    std::optional<Value> value;
    // The value as a finite number (a text parsed as one), else min.
    double valueNumber = 0;
};

// Reads the range with its fallbacks and finds a number to draw. A value stored as the text "0.4"
// gives a valueNumber of 0.4, while `value` keeps the text. With a min of 10, a value that is
// missing or no number gives 10.
SliderRange sliderRange(const ControlParams& params)
{
    SliderRange range;
    range.min = storedNumber(params[ControlParam::min], 0);
    range.max = storedNumber(params[ControlParam::max], 1);
    range.minText = CssValueParser::trim(range.min);
    range.value = ElementRead::readOf(params[ControlParam::value]);
    const std::optional<Value> number =
        range.value ? ElementRead::parseNumber(*range.value) : std::nullopt;
    range.valueNumber =
        number && std::isfinite(number->toNumber()) ? number->toNumber() : range.min;
    return range;
}

// `source` is what the value follows, null for a fixed value.
WebNode* sliderVisual(WebNodeArena& nodes, const ControlParams& params, WebNode* input,
                      const Value* source, const SliderRange& range)
{
    // The drawing gets its position from three CSS variables: the value, the minimum and the span
    // between the ends.
    const double min = range.min;
    const double max = range.max;
    const bool isEnabled = enabled(params);
    Shell shell(nodes);
    shell.kind = QStringLiteral("rctl-sl");
    shell.plainClasses = QStringLiteral("rctl rctl-sl");
    shell.vars().set(key(u"--rctl-val"), CssValueParser::trim(range.valueNumber));
    shell.vars().set(key(u"--rctl-min"), range.minText);
    // From 2 to 10 the span is 8. If max does not exceed min, it is 1, so a style that divides by
    // the span does not divide by zero.
    shell.vars().set(key(u"--rctl-span"), CssValueParser::trim(max > min ? max - min : 1));
    // The active and thumb colours belong to an enabled slider; the rail colour below is used in
    // either state.
    if (isEnabled) {
        if (std::optional<QString> active = colourOf(params[ControlParam::activeColor]))
            shell.vars().set(key(u"--rctl-active"), *active);
        if (std::optional<QString> thumb = colourOf(params[ControlParam::thumbColor]))
            shell.vars().set(key(u"--rctl-thumb-on"), *thumb);
    }
    if (std::optional<QString> rail = colourOf(params[ControlParam::inactiveColor]))
        shell.vars().set(key(u"--rctl-rail"), *rail);
    shell.extra = {classSpan(nodes, u"rctl-fill"), classSpan(nodes, u"rctl-knob")};
    WebNode* node = controlShell(nodes, isEnabled, input, std::move(shell));
    // The drawing's value has a binding of its own, besides the one on the input, so that
    // --rctl-val on the shell follows the same source. Without it the fill and knob would stay at
    // their build-time place.
    if (input) {
        if (source) {
            Binding& binding = node->bindings.emplace_back();
            binding.target = BindTarget::style;
            binding.name = QStringLiteral("--rctl-val");
            binding.source = *source;
        }
    }
    return node;
}

// Passes the corner radius and the border on as CSS variables; a part that is absent or unusable
// leaves its variable unset.
void addShapeAndSideVars(OrderedTextMap& vars, const ControlParams& params)
{
    if (const QuorlElementRef shape = ElementRead::objOf(params[ControlParam::shape])) {
        if (std::optional<QString> radius = CssValueParser::borderRadius(
                ElementRead::objAt(*shape, key(u"borderRadius")).get()))
            vars.set(key(u"--rctl-radius"), *radius);
    }
    if (const QuorlElementRef side = ElementRead::objOf(params[ControlParam::side])) {
        if (std::optional<QString> colour = colourAt(*side, u"color"))
            vars.set(key(u"--rctl-border"), *colour);
        // The width is read as stored, so only a number written in the markup counts; a variable
        // or an expression sets no width.
        const std::optional<Value> width = ElementRead::rawAt(*side, key(u"width"));
        if (width && width->isNumber() && std::isfinite(width->toNumber()))
            vars.set(key(u"--rctl-border-w"), CssValueParser::trim(width->toNumber()) + u"px");
    }
}

WebNode* checkboxVisual(WebNodeArena& nodes, const ControlParams& params, WebNode* input)
{
    const std::optional<Value> value = ElementRead::readOf(params[ControlParam::value]);
    const Value* tristate = params[ControlParam::tristate];
    // Mixed needs a tristate of true, written as such, and no value parameter at all. A value that
    // is present rules it out.
    const bool mixed =
        !params[ControlParam::value] && tristate && tristate->isBool() && tristate->toBool();
    Shell shell(nodes);
    shell.kind = QStringLiteral("rctl-cb");
    shell.plainClasses = QStringLiteral("rctl rctl-cb");
    shell.mixed = mixed;
    // Only a Boolean true ticks the box; the text "true" does not.
    shell.on = !mixed && value && value->isBool() && value->toBool();
    setActive(shell.vars(), params);
    if (std::optional<QString> check = colourOf(params[ControlParam::checkColor]))
        shell.vars().set(key(u"--rctl-check"), *check);
    addShapeAndSideVars(shell.vars(), params);
    return controlShell(nodes, enabled(params), input, std::move(shell));
}

WebNode* radioVisual(WebNodeArena& nodes, const ControlParams& params, WebNode* input)
{
    Shell shell(nodes);
    shell.kind = QStringLiteral("rctl-rd");
    shell.plainClasses = QStringLiteral("rctl rctl-rd");
    // The state comes from comparing two parameters, not from a Boolean as in the other on/off
    // controls.
    shell.on = radioOn(params);
    setActive(shell.vars(), params);
    return controlShell(nodes, enabled(params), input, std::move(shell));
}

WebNode* switchVisual(WebNodeArena& nodes, const ControlParams& params, WebNode* input,
                      ControlKind kind)
{
    Shell shell(nodes);
    // The comparison is made on the value's text, unlike the checkbox, which asks for a Boolean.
    shell.on = web_builders::textOf(params[ControlParam::value]) == u"true";
    // For this kind activeColor paints the thumb and activeTrackColor the track. The Cupertino
    // kind has no separate track colour, so there activeColor paints the track.
    if (kind == ControlKind::toggle) {
        shell.kind = QStringLiteral("rctl-sw");
        shell.plainClasses = QStringLiteral("rctl rctl-sw");
        if (std::optional<QString> track = colourOf(params[ControlParam::activeTrackColor]))
            shell.vars().set(key(u"--rctl-track-on"), *track);
        // The thumb colour depends on the control being enabled; the track colour above does not.
        if (enabled(params)) {
            if (std::optional<QString> thumb = colourOf(params[ControlParam::activeColor]))
                shell.vars().set(key(u"--rctl-thumb-on"), *thumb);
        }
    } else {
        shell.kind = QStringLiteral("rctl-cs");
        shell.plainClasses = QStringLiteral("rctl rctl-cs");
        if (enabled(params)) {
            if (std::optional<QString> track = colourOf(params[ControlParam::activeColor]))
                shell.vars().set(key(u"--rctl-track-on"), *track);
        }
    }
    return controlShell(nodes, enabled(params), input, std::move(shell));
}

// Sends the control to the drawing of its kind. `source` and `range` matter to the slider alone;
// other kinds receive a default range.
WebNode* visual(WebNodeArena& nodes, ControlKind kind, const ControlParams& params, WebNode* input,
                const Value* source, const SliderRange& range)
{
    switch (kind) {
    case ControlKind::slider:
        return sliderVisual(nodes, params, input, source, range);
    case ControlKind::checkbox:
        return checkboxVisual(nodes, params, input);
    case ControlKind::radio:
        return radioVisual(nodes, params, input);
    case ControlKind::toggle:
    // Both switch kinds leave the statement for the shared call below. With no default label, a
    // compiler can warn when a new kind is not handled.
    case ControlKind::cupertinoToggle:
        break;
    }
    return switchVisual(nodes, params, input, kind);
}

// The radio group of a bound group value: a variable's id, or a digest of the expression's text,
// so that the page reads the same on every build and radios bound alike share their group.
QString radioGroup(const Value& source)
{
    // A variable with id 7 gives "rg_7". The "x" in the other form keeps a digest from ever
    // matching a variable's number.
    if (const std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(source))
        return QStringLiteral("rg_") + QString::number(variable->id());
    const auto expression = source.hostAs<QuorlExpressionContext>();
    // The expression's source text is hashed, not its current value, so the name does not change
    // with the data. Twelve hexadecimal digits of the digest are kept.
    const QByteArray text = expression ? expression->expressionText().toUtf8() : QByteArray();
    return QStringLiteral("rg_x") +
           QString::fromLatin1(
               QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(12));
}

// The value as a script literal for the radio's comparison.
// The radio's own value as the page script compares it, through the one literal writer.
QString scriptValue(const std::optional<Value>& value)
{
    // A radio without a value is compared as a null value.
    return jsLiteral(value.value_or(Value()));
}

// Adds what the native input needs beyond the attributes that build() sets for all kinds.
void decorate(WebNode& input, ControlKind kind, const ControlParams& params, const Value& source,
              const SliderRange& range)
{
    switch (kind) {
    case ControlKind::slider: {
        const double min = range.min;
        const double max = range.max;
        // From 0 to 10 with 4 divisions the step is 2.5. Without divisions the step is "any",
        // which lets the input take fractions; the HTML default would be whole steps.
        const double divisions = storedNumber(params[ControlParam::divisions], 0);
        input.attributes.set(key(u"min"), range.minText);
        input.attributes.set(key(u"max"), CssValueParser::trim(max));
        input.attributes.set(key(u"step"), divisions > 0
                                               ? CssValueParser::trim((max - min) / divisions)
                                               : QStringLiteral("any"));
        const std::optional<Value>& value = range.value;
        input.attributes.set(
            key(u"value"),
            CssValueParser::trim(value && value->isNumber() && std::isfinite(value->toNumber())
                                     ? value->toNumber()
                                     : min));
        input.styles.set(key(u"width"), QStringLiteral("100%"));
        // A disabled slider is grey even when it has an activeColor. The switches below choose
        // their colour without asking for the handler.
        input.styles.set(key(u"accent-color"),
                         enabled(params) ? colourOf(params[ControlParam::activeColor])
                                               .value_or(QStringLiteral("var(--primary, #6750a4)"))
                                         : QStringLiteral("#9e9e9e"));
        return;
    }
    // The type, class and checked state from build() are all that a checkbox needs.
    case ControlKind::checkbox:
        return;
    case ControlKind::radio:
        // Browsers allow one checked radio for each name, so radios that follow the same source
        // have to share it.
        input.attributes.set(key(u"name"), radioGroup(source));
        // A null or missing value writes no attribute, rather than an empty one.
        if (const std::optional<Value> value = ElementRead::readOf(params[ControlParam::value]);
            value && !value->isNull())
            input.attributes.set(key(u"value"), web_builders::textOf(params[ControlParam::value]));
        return;
    case ControlKind::toggle:
    case ControlKind::cupertinoToggle:
        // The role makes assistive technology announce an on/off switch instead of the input's
        // native type.
        input.attributes.set(key(u"role"), QStringLiteral("switch"));
        input.styles.set(key(u"accent-color"),
                         colourOf(params[ControlParam::activeColor])
                             .value_or(kind == ControlKind::toggle
                                           ? QStringLiteral("var(--primary, #6750a4)")
                                           : QStringLiteral("#34c759")));
        return;
    }
}

} // namespace

// Chooses between a drawing alone and a drawing with a native input. The result is the shell span
// in both cases; the input, when made, is its child.
WebNode* WebControlBuilder::build(WebNodeArena& nodes, QuorlElement& element, WebNode*) const
{
    const ControlKind kind = kindOf(m_className);
    const ControlParams params(element, kControlParamNames);
    const ControlParam valueName = valueParam(m_config.valueParameter);
    // The range is worked out once here and shared by decorate() and the drawing, so the two agree
    // on min and max.
    const SliderRange range = kind == ControlKind::slider ? sliderRange(params) : SliderRange();
    // For a radio this looks at groupValue: the radio's own value is a constant to compare with,
    // while the group's value is what changes.
    const Value* source = boundSource(params[valueName]);
    // With a fixed value no event binding is made, even if onChanged is present; the handler then
    // affects only the enabled look.
    if (!source)
        return visual(nodes, kind, params, nullptr, nullptr, range);

    WebNode* input = nodes.make(QStringLiteral("input"));
    // A slider's input holds its type, class, range, step and value.
    input->attributes.reserve(kind == ControlKind::slider ? 6 : 4);
    input->attributes.set(key(u"type"), m_config.inputType);
    input->attributes.set(key(u"class"), QStringLiteral("rctl-in"));
    // Controls bound through "checked" carry a yes or no; the others carry the value itself. This
    // decides the starting attribute here and the coercion below.
    const bool checkedProperty = m_config.htmlProperty == u"checked";
    if (checkedProperty) {
        // The starting state is written into the HTML, so the page shows it before any script
        // runs.
        const std::optional<Value> value = ElementRead::readOf(params[valueName]);
        const bool on = kind == ControlKind::radio ? radioOn(params)
                                                   : value && value->isBool() && value->toBool();
        if (on)
            input->attributes.set(key(u"checked"), QStringLiteral("checked"));
    }
    // The value binding and the change handler.
    input->bindings.reserve(2);
    // Room for two bindings is already reserved, so adding the change binding does not move this
    // one while the reference exists.
    Binding& binding = input->bindings.emplace_back();
    binding.target = BindTarget::attribute;
    binding.name = m_config.htmlProperty;
    binding.source = *source;
    binding.coerce = checkedProperty ? QStringLiteral("flag") : QStringLiteral("prop");
    // The group's value takes the place of $1, so a radio whose value is the number 2 is bound to
    // "($1 === 2)". The strict comparison keeps the number 2 apart from the text "2".
    if (kind == ControlKind::radio)
        binding.valueWrapper = QStringLiteral("($1 === ") +
                               scriptValue(ElementRead::readOf(params[ControlParam::value])) + u')';
    // The browser then refuses input, in line with the "rctl-dis" class on the shell.
    if (!enabled(params))
        input->attributes.set(key(u"disabled"), QStringLiteral("disabled"));
    // The handler is bound to the event that the builder's configuration names, with its coercion
    // for the value passed on.
    if (ElementRead::cbOf(params[ControlParam::onChanged])) {
        Binding& change = input->bindings.emplace_back();
        change.target = BindTarget::event;
        change.name = m_config.changeEvent;
        change.source = *params[ControlParam::onChanged];
        change.coerce = m_config.coercion;
    }
    // The input is completed first and then handed to the drawing, which places it in the shell.
    decorate(*input, kind, params, *source, range);
    return visual(nodes, kind, params, input, source, range);
}

// Draws a slider at a fixed position: a track with a fill and a round thumb in it. The value is
// taken as a share from 0 to 1, so 0.25 gives 25%, 1.7 is held at 100% and a missing value gives
// 0%.
WebNode* CupertinoSliderWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                          WebNode*) const
{
    const QString percent =
        CssValueParser::trim(std::clamp(controlNumber(element, u"value", 0), 0.0, 1.0) * 100) +
        u'%';
    const QString colour = colourAt(element, u"activeColor").value_or(QStringLiteral("#007aff"));
    OrderedTextMap fill;
    fill.set(key(u"position"), QStringLiteral("absolute"));
    fill.set(key(u"left"), QStringLiteral("0"));
    fill.set(key(u"top"), QStringLiteral("0"));
    fill.set(key(u"height"), QStringLiteral("100%"));
    fill.set(key(u"width"), percent);
    fill.set(key(u"background"), colour);
    fill.set(key(u"border-radius"), QStringLiteral("2px"));
    OrderedTextMap thumb;
    thumb.set(key(u"position"), QStringLiteral("absolute"));
    // The left edge is put at the value's point and the translation below moves the thumb back by
    // half its size, so its centre marks the value.
    thumb.set(key(u"left"), percent);
    thumb.set(key(u"top"), QStringLiteral("50%"));
    thumb.set(key(u"transform"), QStringLiteral("translate(-50%, -50%)"));
    thumb.set(key(u"width"), QStringLiteral("28px"));
    thumb.set(key(u"height"), QStringLiteral("28px"));
    thumb.set(key(u"border-radius"), QStringLiteral("50%"));
    thumb.set(key(u"background"), QStringLiteral("#ffffff"));
    thumb.set(key(u"box-shadow"), QStringLiteral("0 1px 4px rgba(0,0,0,0.3)"));
    OrderedTextMap track;
    track.set(key(u"position"), QStringLiteral("relative"));
    track.set(key(u"height"), QStringLiteral("4px"));
    track.set(key(u"border-radius"), QStringLiteral("2px"));
    track.set(key(u"background"), QStringLiteral("#e9e9ea"));
    // The margins make room for the thumb, which is larger than the track. The 14px at the sides
    // are half its width, so it stays inside at 0% and 100%. Above and below it stands out by (28
    // - 4) / 2 = 12px, within the 13px.
    track.set(key(u"margin"), QStringLiteral("13px 14px"));
    WebNode* node = web_builders::divWith(nodes, std::move(track),
                                          web_builders::divWith(nodes, std::move(fill), nullptr));
    // The thumb is added after the fill: both are positioned, so the later one is painted on top.
    node->children.push_back(web_builders::divWith(nodes, std::move(thumb), nullptr));
    return node;
}

// Draws a spinner of twelve ticks around a square of twice the radius, each tick turned and faded
// by its number.
WebNode* CupertinoActivityIndicatorWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                                     WebNode*) const
{
    // A missing radius gives 10 and a negative one becomes 0, so no negative size reaches the CSS.
    const double radius = std::max(0.0, controlNumber(element, u"radius", 10));
    const QString colour = colourAt(element, u"color").value_or(QStringLiteral("#8e8e93"));
    // The tick's width is a quarter of the radius, held between 1 and 4 pixels: 10 gives 2.5px, 2
    // gives 1px and 40 gives 4px.
    const QString width = CssValueParser::trim(std::clamp(radius / 4, 1.0, 4.0)) + u"px";
    OrderedTextMap styles;
    styles.set(key(u"position"), QStringLiteral("relative"));
    styles.set(key(u"width"), CssValueParser::px(radius * 2));
    styles.set(key(u"height"), CssValueParser::px(radius * 2));
    styles.set(key(u"display"), QStringLiteral("inline-block"));
    // A flex container would otherwise be free to squeeze the spinner out of its square shape.
    styles.set(key(u"flex-shrink"), QStringLiteral("0"));
    // Twelve steps match the twelve ticks: one full turn then moves by 30 degrees at a time, from
    // one tick's place to the next.
    styles.set(key(u"animation"), QStringLiteral("quorl-spin 1s steps(12, end) infinite"));
    WebNode* node = web_builders::divWith(nodes, std::move(styles), nullptr);
    node->attributes.set(key(u"data-quorl-wait"), QString());
    for (int i = 0; i < 12; ++i) {
        OrderedTextMap tick;
        tick.set(key(u"position"), QStringLiteral("absolute"));
        tick.set(key(u"left"), QStringLiteral("50%"));
        tick.set(key(u"top"), QStringLiteral("0"));
        tick.set(key(u"width"), width);
        // The length is a little over half the radius, 5.5px for a radius of 10, which leaves the
        // middle empty.
        tick.set(key(u"height"), CssValueParser::px(radius * 0.55));
        tick.set(key(u"border-radius"), width);
        tick.set(key(u"background"), colour);
        // The opacity rises evenly from 0.25 for the first tick to 1 for the last, which forms the
        // fading tail. The divisor is 11 because the numbers run from 0 to 11.
        tick.set(key(u"opacity"), CssValueParser::trim(i / 11.0 * 0.75 + 0.25));
        // The ticks start at the top edge, so a point one radius further down is the centre of the
        // square, and they all turn around it.
        tick.set(key(u"transform-origin"),
                 QStringLiteral("50% ") + CssValueParser::trim(radius) + u"px");
        // The shift by half its own width centres the tick on the middle line before the turn
        // places it; tick 3 stands at 90 degrees.
        tick.set(key(u"transform"), QStringLiteral("translateX(-50%) rotate(") +
                                        QString::number(i * 30) + QStringLiteral("deg)"));
        node->children.push_back(web_builders::divWith(nodes, std::move(tick), nullptr));
    }
    return node;
}

} // namespace quorl
