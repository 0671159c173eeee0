/*
 * Reads text field settings from markup objects into the toolkit's decoration, border and keyboard
 * types and into validation rules. The decoration parser does the widest work: it copies scalar
 * values straight from the object, passes nested style, border and constraint objects to their own
 * parsers through small local helpers, and builds slot views from the field's children. Optional
 * fields stay unset when their key yields nothing, so an unset value remains distinct from an
 * explicit one. No state is kept between calls, and unrecognised border or keyboard names fall
 * back to a default result instead of failing.
 */
#include "render/values/input_parsers.h"

#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/object_reads.h"
#include "render/values/text_style_parsers.h"

#include "form_validation/quorl_validators.h"

#include "toolkit/material/input_decoration.h"
#include "toolkit/services/text_input_options.h"

#include <algorithm>
#include <climits>

namespace quorl {

using namespace QuorlValueParser;
using namespace objectReads;

namespace {

// Gives nullopt, not a default-built style, when no nested object is found. The decoration can
// then tell "no style given" from "an empty style object given". borderOf and constraintsOf follow
// the same rule.
std::optional<tk::TextStyle> styleOf(const QuorlParams& object, const QString& key)
{
    if (const QuorlParamsRef style = nested(object, key))
        return parseTextStyle(*style);
    return std::nullopt;
}

std::optional<tk::InputBorder> borderOf(const QuorlParams& object, const QString& key)
{
    if (const QuorlParamsRef border = nested(object, key))
        return parseInputBorder(*border);
    return std::nullopt;
}

std::optional<tk::BoxConstraints> constraintsOf(const QuorlParams& object, const QString& key)
{
    if (const QuorlParamsRef constraints = nested(object, key))
        return parseBoxConstraints(*constraints);
    return std::nullopt;
}

std::optional<int> intOf(const QuorlParams& object, const QString& key)
{
    // Markup integers are 64-bit, so they are clamped before narrowing. With a 32-bit int,
    // 3000000000 becomes 2147483647 where a plain cast could wrap to a negative count. Zero and
    // negative values within the range pass through unchanged.
    if (const auto value = object.get<std::int64_t>(Value(key)))
        return int(std::clamp<std::int64_t>(*value, INT_MIN, INT_MAX));
    return std::nullopt;
}

// Finds the child whose id is the slot's name and builds it on the spot, so each call for a filled
// slot makes a view. A null result leaves the slot empty.
tk::ViewPtr slot(const std::vector<QuorlElementRef>& children, const QString& name)
{
    if (const QuorlElementRef child = getChildById(children, Value(name)))
        return buildWidgetFromQuorlElement(child);
    return nullptr;
}

} // namespace

tk::InputDecoration
QuorlValueParser::parseInputDecoration(const QuorlParams& object,
                                       const std::vector<QuorlElementRef>& children)
{
    tk::InputDecoration decoration;
    // Positional 0 selects the form. It is read first because it decides whether parsing stops
    // after the shared fields; a missing value reads as an empty string and so gives the full
    // form.
    decoration.collapsed = object.getValue<QString>(Value(0), QString()) == u"collapsed";

    // Both forms.
    decoration.hint = slot(children, u"hint"_qs);
    decoration.hintText = object.get<QString>(Value(u"hintText"_qs));
    decoration.hintStyle = styleOf(object, u"hintStyle"_qs);
    // Assigned only when the text is present, so an absent key leaves the decoration's own default
    // in place. The fade duration below and the floating label settings further down work the same
    // way.
    if (const auto direction = object.get<QString>(Value(u"hintTextDirection"_qs)))
        decoration.hintTextDirection = parseTextDirection(*direction);
    decoration.hintMaxLines = intOf(object, u"hintMaxLines"_qs);
    if (const auto fade = object.get<Duration>(Value(u"hintFadeDuration"_qs)))
        decoration.hintFadeDurationMs = int(fade->inMilliseconds());
    decoration.maintainHintSize = object.getValue<bool>(Value(u"maintainHintSize"_qs), true);
    decoration.border = borderOf(object, u"border"_qs);
    // Kept optional, unlike `enabled` and `maintainHintSize`, which become true when absent: a
    // missing `filled` stays unset and does not turn into false.
    decoration.filled = object.get<bool>(Value(u"filled"_qs));
    decoration.fillColor = object.getColor(Value(u"fillColor"_qs));
    decoration.focusColor = object.getColor(Value(u"focusColor"_qs));
    decoration.hoverColor = object.getColor(Value(u"hoverColor"_qs));
    decoration.enabled = object.getValue<bool>(Value(u"enabled"_qs), true);
    decoration.constraints = constraintsOf(object, u"constraints"_qs);
    // The collapsed form ends here. Keys and slot children handled below are not read for it, so a
    // child with the id "label" is not built. A new field that both forms should support has to be
    // set above this return.
    if (decoration.collapsed)
        return decoration;

    decoration.icon = slot(children, u"icon"_qs);
    decoration.label = slot(children, u"label"_qs);
    decoration.helper = slot(children, u"helper"_qs);
    decoration.error = slot(children, u"error"_qs);
    decoration.prefixIcon = slot(children, u"prefixIcon"_qs);
    decoration.prefix = slot(children, u"prefix"_qs);
    decoration.suffixIcon = slot(children, u"suffixIcon"_qs);
    decoration.suffix = slot(children, u"suffix"_qs);
    decoration.counter = slot(children, u"counter"_qs);

    decoration.iconColor = object.getColor(Value(u"iconColor"_qs));
    decoration.labelText = object.get<QString>(Value(u"labelText"_qs));
    decoration.helperText = object.get<QString>(Value(u"helperText"_qs));
    decoration.errorText = object.get<QString>(Value(u"errorText"_qs));
    decoration.prefixText = object.get<QString>(Value(u"prefixText"_qs));
    decoration.suffixText = object.get<QString>(Value(u"suffixText"_qs));
    decoration.counterText = object.get<QString>(Value(u"counterText"_qs));
    decoration.semanticCounterText = object.get<QString>(Value(u"semanticCounterText"_qs));
    decoration.labelStyle = styleOf(object, u"labelStyle"_qs);
    decoration.floatingLabelStyle = styleOf(object, u"floatingLabelStyle"_qs);
    decoration.helperStyle = styleOf(object, u"helperStyle"_qs);
    decoration.errorStyle = styleOf(object, u"errorStyle"_qs);
    decoration.prefixStyle = styleOf(object, u"prefixStyle"_qs);
    decoration.suffixStyle = styleOf(object, u"suffixStyle"_qs);
    decoration.counterStyle = styleOf(object, u"counterStyle"_qs);
    decoration.helperMaxLines = intOf(object, u"helperMaxLines"_qs);
    decoration.errorMaxLines = intOf(object, u"errorMaxLines"_qs);
    if (const auto behavior = object.get<QString>(Value(u"floatingLabelBehavior"_qs)))
        decoration.floatingLabelBehavior = parseFloatingLabelBehavior(*behavior);
    if (const auto alignment = object.get<QString>(Value(u"floatingLabelAlignment"_qs)))
        decoration.floatingLabelAlignment = parseFloatingLabelAlignment(*alignment);
    decoration.isCollapsed = object.get<bool>(Value(u"isCollapsed"_qs));
    decoration.isDense = object.get<bool>(Value(u"isDense"_qs));
    decoration.alignLabelWithHint = object.get<bool>(Value(u"alignLabelWithHint"_qs));
    // With no padding object the field keeps the decoration's default, which is not the same as
    // passing zero insets.
    if (const QuorlParamsRef padding = nested(object, u"contentPadding"_qs))
        decoration.contentPadding = parseEdgeInsets(*padding);
    decoration.prefixIconConstraints = constraintsOf(object, u"prefixIconConstraints"_qs);
    decoration.suffixIconConstraints = constraintsOf(object, u"suffixIconConstraints"_qs);
    decoration.prefixIconColor = object.getColor(Value(u"prefixIconColor"_qs));
    decoration.suffixIconColor = object.getColor(Value(u"suffixIconColor"_qs));
    decoration.errorBorder = borderOf(object, u"errorBorder"_qs);
    decoration.focusedBorder = borderOf(object, u"focusedBorder"_qs);
    decoration.focusedErrorBorder = borderOf(object, u"focusedErrorBorder"_qs);
    decoration.disabledBorder = borderOf(object, u"disabledBorder"_qs);
    decoration.enabledBorder = borderOf(object, u"enabledBorder"_qs);
    if (const QuorlParamsRef density = nested(object, u"visualDensity"_qs))
        decoration.visualDensity = parseVisualDensity(*density);
    return decoration;
}

tk::InputBorder QuorlValueParser::parseInputBorder(const QuorlParams& object)
{
    const QString form = object.getValue<QString>(Value(0), u"none"_qs);
    // Any other name, including a missing one, returns before side and radius are looked at, so a
    // borderSide given without a form name has no effect.
    if (form != u"outline" && form != u"underline")
        return tk::InputBorder::none();
    const QuorlParamsRef sideObject = nested(object, u"borderSide"_qs);
    const tk::BorderSide side = sideObject ? parseBorderSide(*sideObject) : tk::BorderSide{};
    const QuorlParamsRef radiusObject = nested(object, u"borderRadius"_qs);
    // An outline always gets an explicit radius and gap: without borderRadius and gapPadding it
    // has circular corners of 4 and a gap of 4.
    if (form == u"outline") {
        return tk::InputBorder::outline(
            side, radiusObject ? parseBorderRadius(*radiusObject) : tk::BorderRadius::circular(4),
            object.getValue<double>(Value(u"gapPadding"_qs), 4.0));
    }
    // The radius is passed only when given; otherwise the toolkit's own default for underline
    // corners applies, not the 4 used for outlines. gapPadding is not read for this form.
    if (radiusObject)
        return tk::InputBorder::underline(side, parseBorderRadius(*radiusObject));
    return tk::InputBorder::underline(side);
}

tk::TextInputType QuorlValueParser::parseTextInputType(const QuorlParams& object)
{
    using Kind = tk::TextInputType::Kind;
    // A missing name becomes an empty string, which matches no entry below and so ends in the
    // default type.
    const QString name = object.get<QString>(Value(0)).value_or(QString());
    // Handled ahead of the table because it carries two flags, while table entries carry only a
    // kind. With `signed: true` alone the result is signed with no decimal point, as both flags
    // default to false.
    if (name == u"numberWithOptions") {
        // The decimal point is read from `vertical`, as documents have always written it.
        return tk::TextInputType::numberWithOptions(
            object.getValue<bool>(Value(u"signed"_qs), false),
            object.getValue<bool>(Value(u"vertical"_qs), false));
    }
    struct Named {
        QStringView name;
        Kind kind;
    };
    static constexpr Named kKinds[] = {
        {u"multiline", Kind::multiline},
        {u"number", Kind::number},
        {u"phone", Kind::phone},
        {u"datetime", Kind::datetime},
        {u"emailAddress", Kind::emailAddress},
        {u"url", Kind::url},
        {u"visiblePassword", Kind::visiblePassword},
        {u"name", Kind::name},
        {u"streetAddress", Kind::streetAddress},
        {u"none", Kind::none},
        {u"webSearch", Kind::webSearch},
        {u"twitter", Kind::twitter},
        {u"text", Kind::text},
    };
    for (const Named& named : kKinds) {
        // The comparison is exact and case-sensitive: "number" matches, while "Number" runs
        // through the whole table and gets the default type.
        if (named.name == name)
            return {named.kind};
    }
    return {};
}

QuorlFieldValidators QuorlValueParser::parseValidators(const QuorlParams& object)
{
    // Each built-in name is read once, as an object.
    QHash<QString, QuorlParamsRef> ruleObjects;
    // Names the object doesn't use are stored too, with whatever nested returns for them. That is
    // harmless, since the loop below looks up only names that are among the object's keys.
    for (const QuorlValidator& validator : quorlValidators())
        ruleObjects.insert(validator.name, nested(object, validator.name));

    QuorlFieldValidators validators;
    // Walking the object's keys, not the catalogue, keeps the rules in the order the markup wrote
    // them.
    for (const QString& name : object.keys()) {
        const QuorlValidator* validator = findValidator(name);
        if (!validator) {
            validators.unknown.append(name);
            continue;
        }
        // The rule holds a pointer to the catalogue entry and not a copy, so that entry has to
        // outlive the rule.
        QuorlFieldRule rule{validator, {}, {}};
        // A validator name without a nested object still produces a rule, just with no arguments.
        if (const QuorlParamsRef ruleObject = ruleObjects.value(name)) {
            const std::size_t count = ruleObject->positionalCount();
            // A position that yields no value is filled with an empty Value instead of being
            // skipped, so later arguments keep their index: if position 0 has none, the value at
            // position 1 still lands in args[1].
            for (std::size_t index = 0; index < count; ++index)
                rule.args.push_back(
                    ruleObject->get<Value>(Value(std::int64_t(index))).value_or(Value()));
        }
        // Runs once the arguments are complete and before the rule is moved into the result, so
        // the preparation sees the full argument list.
        prepareFieldRule(rule);
        validators.rules.push_back(std::move(rule));
    }
    return validators;
}

} // namespace quorl
