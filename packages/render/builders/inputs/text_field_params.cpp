/*
 * Turns a text element's markup parameters into the props of the toolkit's text field.
 * quorlReadTextFieldParams fills one QuorlTextFieldParams, where an absent parameter either gets a
 * default written here or leaves the props' own default standing. Some defaults depend on
 * parameters read earlier, so the order of those reads matters. Two flags have no place in the
 * props: the caller makes its field from the result and hands it to quorlWrapTextField, which
 * applies them as views around it. No state is kept between calls.
 */
#include "render/builders/inputs/text_field_params.h"

#include "render/builders/builder_reads.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/input_parsers.h"
#include "render/values/text_style_parsers.h"

#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_align_vertical.h"

#include <algorithm>
#include <climits>

namespace quorl {

using namespace builderReads;
using namespace QuorlValueParser;

namespace {

// Clamps before narrowing, so a 64-bit number outside the range of int ends at the nearest limit
// instead of wrapping: with a 32-bit int, 3000000000 reads as 2147483647. The result is empty when
// the parameter yields no integer.
std::optional<int> intParam(const QuorlParams& p, const QString& key)
{
    if (const auto value = p.get<std::int64_t>(Value(key)))
        return int(std::clamp<std::int64_t>(*value, INT_MIN, INT_MAX));
    return std::nullopt;
}

// Walks the positional entries in order and keeps the strings. Anything else is dropped without a
// placeholder, so the entries "email", 5, "name" give two texts.
QStringList textsOf(const QuorlParams& object)
{
    QStringList texts;
    for (std::size_t index = 0; index < object.positionalCount(); ++index) {
        const Value value = object.get<Value>(Value(std::int64_t(index))).value_or(Value());
        if (value.isString())
            texts.append(value.toString());
    }
    return texts;
}

} // namespace

QuorlTextFieldParams quorlReadTextFieldParams(const QuorlParams& p,
                                              const std::vector<QuorlElementRef>& children)
{
    QuorlTextFieldParams read;
    tk::TextField::Props& field = read.field;
    tk::EditableText::Props& editable = field.editable;

    // Assigned only when a style was read, so the default already in the props survives an absent
    // parameter.
    if (auto style = textStyle(p, u"style"_qs))
        editable.style = *style;
    if (const QuorlParamsRef strut = object(p, u"strutStyle"_qs))
        editable.strutStyle = parseStrutStyle(*strut);
    if (const QuorlElementRef counter = getChildById(children, Value(u"buildCounter"_qs)))
        field.buildCounter = buildWidgetFromQuorlElement(counter);
    if (const QuorlParamsRef decoration = object(p, u"decoration"_qs))
        field.decoration = parseInputDecoration(*decoration, children);

    // An absent "maxLines" becomes 1, so the optional holds a value from here on. Without a
    // "keyboardType" it also picks the keyboard: 1 gives text, 3 gives multiline.
    const std::optional<int> maxLines = intParam(p, u"maxLines"_qs).value_or(1);
    const QuorlParamsRef keyboard = object(p, u"keyboardType"_qs);
    editable.keyboardType =
        keyboard ? parseTextInputType(*keyboard)
                 : tk::TextInputType{maxLines == 1 ? tk::TextInputType::Kind::text
                                                   : tk::TextInputType::Kind::multiline};
    editable.textCapitalization =
        enumOr(p, u"textCapitalization"_qs, parseTextCapitalization, tk::TextCapitalization::none);
    editable.textInputAction = optionalEnum(p, u"textInputAction"_qs, parseTextInputAction);
    editable.textDirection = optionalEnum(p, u"textDirection"_qs, parseTextDirection);
    editable.textAlign = enumOr(p, u"textAlign"_qs, parseTextAlign, tk::TextAlign::start);
    // The props take a single number, so just the vertical part of the parsed alignment is kept.
    if (auto vertical = p.get<Value>(Value(u"textAlignVertical"_qs)))
        field.textAlignVertical = parseTextAlignVertical(*vertical).y;
    editable.autofocus = p.getValue<bool>(Value(u"autofocus"_qs), false);
    editable.readOnly = p.getValue<bool>(Value(u"readOnly"_qs), false);
    // Read without a default, so an absent flag stays distinct from false. "enabled" below is read
    // the same way.
    editable.showCursor = p.get<bool>(Value(u"showCursor"_qs));
    editable.obscuringCharacter =
        p.getValue<QString>(Value(u"obscuringCharacter"_qs), u"\u2022"_qs);
    // Must be read before the dash and quote types and "enableInteractiveSelection", whose
    // defaults depend on it. An explicit value for one of those still wins over the default.
    editable.obscureText = p.getValue<bool>(Value(u"obscureText"_qs), false);
    editable.autocorrect = p.getValue<bool>(Value(u"autocorrect"_qs), true);
    // Typographic punctuation would change what a password is.
    editable.smartDashesType =
        enumOr(p, u"smartDashesType"_qs, parseSmartDashesType,
               editable.obscureText ? tk::SmartDashesType::disabled : tk::SmartDashesType::enabled);
    editable.smartQuotesType =
        enumOr(p, u"smartQuotesType"_qs, parseSmartQuotesType,
               editable.obscureText ? tk::SmartQuotesType::disabled : tk::SmartQuotesType::enabled);
    editable.enableSuggestions = p.getValue<bool>(Value(u"enableSuggestions"_qs), true);
    if (auto enforcement = optionalEnum(p, u"maxLengthEnforcement"_qs, parseMaxLengthEnforcement))
        editable.maxLengthEnforcement = *enforcement;
    editable.maxLines = maxLines;
    // Stays unset when absent, unlike "maxLines", which falls back to 1.
    editable.minLines = intParam(p, u"minLines"_qs);
    editable.expands = p.getValue<bool>(Value(u"expands"_qs), false);
    editable.maxLength = intParam(p, u"maxLength"_qs);
    // Taps always reach the field on the desktop; the flag is read for older documents.
    (void)p.get<bool>(Value(u"onTapAlwaysCalled"_qs));
    field.enabled = p.get<bool>(Value(u"enabled"_qs));
    read.ignorePointers = p.getValue<bool>(Value(u"ignorePointers"_qs), false);
    editable.cursorWidth = p.getValue<double>(Value(u"cursorWidth"_qs), 2.0);
    editable.cursorHeight = p.get<double>(Value(u"cursorHeight"_qs));
    if (const QuorlParamsRef radius = object(p, u"cursorRadius"_qs))
        editable.cursorRadius = parseRadius(*radius).x;
    if (auto color = p.getColor(Value(u"cursorColor"_qs)))
        editable.cursorColor = *color;
    // The platform's keyboard look; the desktop has none.
    (void)p.get<QString>(Value(u"keyboardAppearance"_qs));
    editable.scrollPadding = insets(p, u"scrollPadding"_qs).value_or(tk::EdgeInsets::all(20));
    // The default is off only for a field that is both read-only and obscured; either flag alone
    // leaves selection on. Both flags must already be in the props at this point.
    editable.enableInteractiveSelection = p.getValue<bool>(
        Value(u"enableInteractiveSelection"_qs), !(editable.readOnly && editable.obscureText));
    // The current value serves as the fallback, so the toolkit's own default is kept without being
    // repeated here.
    editable.selectionHeightStyle =
        enumOr(p, u"selectionHeightStyle"_qs, parseBoxHeightStyle, editable.selectionHeightStyle);
    editable.selectionWidthStyle =
        enumOr(p, u"selectionWidthStyle"_qs, parseBoxWidthStyle, editable.selectionWidthStyle);
    if (const QuorlParamsRef hints = object(p, u"autofillHints"_qs))
        editable.autofillHints = textsOf(*hints);
    editable.restorationId = p.getValue<QString>(Value(u"restorationId"_qs));
    editable.enableIMEPersonalizedLearning =
        p.getValue<bool>(Value(u"enableIMEPersonalizedLearning"_qs), true);
    editable.mouseCursor = optionalEnum(p, u"mouseCursor"_qs, parseMouseCursor);
    editable.cursorOpacityAnimates = p.getValue<bool>(Value(u"cursorOpacityAnimates"_qs), false);
    // Drags start where the pointer went down on the desktop; kept for older documents.
    (void)optionalEnum(p, u"dragStartBehavior"_qs, parseDragStartBehavior);
    editable.clipBehavior = enumOr(p, u"clipBehavior"_qs, parseClip, tk::Clip::hardEdge);
    // Stylus handwriting and the input method's locale hints are platform services the desktop
    // does not offer.
    (void)p.get<bool>(Value(u"stylusHandwritingEnabled"_qs));
    // Stored beside the props, like ignorePointers, because quorlWrapTextField applies it after
    // the field exists.
    read.canRequestFocus = p.getValue<bool>(Value(u"canRequestFocus"_qs), true);
    (void)object(p, u"hintLocales"_qs);
    return read;
}

// Reads only the two flags of params, so a caller may already have moved params.field into the
// field it passes. With both flags at their defaults the field comes back unchanged; with both
// set, IgnorePointer ends up outside Focus.
tk::ViewPtr quorlWrapTextField(const QuorlTextFieldParams& params, tk::ViewPtr field)
{
    // Turning off focus for the wrapper's own node would not cover the field inside it, hence
    // descendantsAreFocusable as well.
    if (!params.canRequestFocus)
        field = tk::make<tk::Focus>({.child = std::move(field),
                                     .canRequestFocus = false,
                                     .skipTraversal = true,
                                     .descendantsAreFocusable = false});
    if (params.ignorePointers)
        field = tk::make<tk::IgnorePointer>({.child = std::move(field)});
    return field;
}

} // namespace quorl
