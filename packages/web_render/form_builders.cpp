#include "web_render/form_builders.h"

#include "base/json.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/builder_support.h"
#include "web_render/css_text_check.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/number_format.h"

#include <QStringList>

#include <cmath>

namespace quorl {

namespace {

using web_builders::textAt;
using web_params::key;

const Value kFirst = Value(std::int64_t(0));

std::optional<QString> colourOf(const QuorlElement* element, const char16_t* name)
{
    if (!element)
        return std::nullopt;
    return CssValueParser::color(ElementRead::read(*element, key(name)).value_or(Value()));
}

std::optional<double> staticNumber(const QuorlElement* element, const char16_t* name)
{
    if (!element)
        return std::nullopt;
    const std::optional<double> number =
        CssValueParser::staticNum(ElementRead::rawAt(*element, key(name)).value_or(Value()));
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

bool flagIs(const QuorlElement* element, const char16_t* name, const char16_t* word)
{
    if (!element)
        return false;
    const std::optional<QString> text = ElementRead::strAt(*element, name);
    return text && *text == QStringView(word);
}

QString numberText(double value)
{
    return CssValueParser::trim(value);
}

QString lengthPx(double value)
{
    return WebNumber::pixels(value);
}

// ---- Browser hints

std::optional<QString> keyboardAttribute(const QString& keyboard, QString& attribute)
{
    if (keyboard == u"emailAddress" || keyboard == u"url" || keyboard == u"phone" ||
        keyboard == u"webSearch") {
        attribute = QStringLiteral("type");
        if (keyboard == u"emailAddress")
            return QStringLiteral("email");
        if (keyboard == u"phone")
            return QStringLiteral("tel");
        if (keyboard == u"webSearch")
            return QStringLiteral("search");
        return QStringLiteral("url");
    }
    if (keyboard == u"number" || keyboard == u"numberWithOptions" || keyboard == u"datetime") {
        attribute = QStringLiteral("inputmode");
        return QStringLiteral("numeric");
    }
    return std::nullopt;
}

QString autocomplete(const QString& hint, bool obscure)
{
    if (hint == u"password")
        return obscure ? QStringLiteral("current-password") : QStringLiteral("password");
    static const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"newPassword", u"new-password"}, {u"oneTimeCode", u"one-time-code"},
        {u"telephoneNumber", u"tel"},      {u"givenName", u"given-name"},
        {u"familyName", u"family-name"},   {u"streetAddressLine1", u"address-line1"},
        {u"postalCode", u"postal-code"},   {u"creditCardNumber", u"cc-number"},
    };
    for (const auto& [name, value] : names) {
        if (hint == QStringView(name))
            return key(value);
    }
    return hint;
}

void applyBrowserHints(const QuorlElement& element, WebNode& node, bool multiline, bool obscure)
{
    if (!obscure && !multiline) {
        if (const QuorlElementRef keyboard = ElementRead::objAt(element, key(u"keyboardType"))) {
            QString attribute;
            if (std::optional<QString> value =
                    keyboardAttribute(textAt(*keyboard, kFirst), attribute))
                node.attributes.set(attribute, *value);
        }
    }
    if (const QuorlElementRef hints = ElementRead::objAt(element, key(u"autofillHints"))) {
        for (std::size_t i = 0; i < hints->positionalParams().size(); ++i) {
            if (const std::optional<QString> hint =
                    ElementRead::strAt(*hints, Value(static_cast<std::int64_t>(i)))) {
                node.attributes.set(key(u"autocomplete"), autocomplete(*hint, obscure));
                break;
            }
        }
    }
    if (flagIs(&element, u"autofocus", u"true"))
        node.attributes.set(key(u"autofocus"), QStringLiteral("autofocus"));
    if (const std::optional<QString> capitalization =
            ElementRead::strAt(element, key(u"textCapitalization")))
        node.attributes.set(key(u"autocapitalize"),
                            *capitalization == u"none" ? QStringLiteral("off") : *capitalization);
    if (flagIs(&element, u"autocorrect", u"false") ||
        flagIs(&element, u"enableSuggestions", u"false"))
        node.attributes.set(key(u"spellcheck"), QStringLiteral("false"));
    if (const QString direction = textAt(element, key(u"textDirection"));
        direction == u"rtl" || direction == u"ltr")
        node.attributes.set(key(u"dir"), direction);
    if (flagIs(&element, u"showCursor", u"false"))
        node.styles.set(key(u"caret-color"), QStringLiteral("transparent"));
    if (flagIs(&element, u"enableInteractiveSelection", u"false"))
        node.styles.set(key(u"user-select"), QStringLiteral("none"));
    if (multiline) {
        const std::optional<double> minLines =
            web_builders::finiteNumberAt(element, key(u"minLines"));
        if (minLines && std::trunc(*minLines) > 0)
            node.attributes.set(key(u"rows"), numberText(std::trunc(*minLines)));
    }
}

// ---- Geometry

// A border drawn as an inset shadow, so it takes no room and a focus ring can replace it.
std::optional<QString> borderShadow(const QuorlElement* border, const QString& kind)
{
    if (kind == u"none")
        return std::nullopt;
    const QuorlElementRef side = border ? ElementRead::objAt(*border, key(u"borderSide")) : nullptr;
    const bool outline = kind == u"outline";
    // Most rings have no side of their own: their text is one of two constants.
    if (!side)
        return outline ? QStringLiteral("inset 0 0 0 1px var(--border, rgba(0,0,0,0.38))")
                       : QStringLiteral("inset 0 -1px 0 0 var(--border, rgba(0,0,0,0.42))");
    const double width = staticNumber(side.get(), u"width").value_or(1);
    const QString colour =
        colourOf(side.get(), u"color")
            .value_or(outline ? QStringLiteral("var(--border, rgba(0,0,0,0.38))")
                              : QStringLiteral("var(--border, rgba(0,0,0,0.42))"));
    if (outline)
        return QStringLiteral("inset 0 0 0 ") + lengthPx(width) + u' ' + colour;
    return QStringLiteral("inset 0 ") + lengthPx(-width) + QStringLiteral(" 0 0 ") + colour;
}

QString borderKind(const QuorlElement* border)
{
    if (!border)
        return QStringLiteral("underline");
    const QString kind = textAt(*border, kFirst);
    return kind.isEmpty() ? QStringLiteral("underline") : kind;
}

QuorlElementRef chosenBorder(const QuorlElement& decoration, bool disabled)
{
    if (disabled) {
        if (QuorlElementRef border = ElementRead::objAt(decoration, key(u"disabledBorder")))
            return border;
    }
    if (const std::optional<QString> error = ElementRead::strAt(decoration, key(u"errorText"));
        error && !error->isEmpty()) {
        if (QuorlElementRef border = ElementRead::objAt(decoration, key(u"errorBorder")))
            return border;
    }
    if (QuorlElementRef border = ElementRead::objAt(decoration, key(u"enabledBorder")))
        return border;
    return ElementRead::objAt(decoration, key(u"border"));
}

QString paddingText(double top, double right, double bottom, double left)
{
    if (top == bottom && left == right)
        return lengthPx(top) + u' ' + lengthPx(left);
    return lengthPx(top) + u' ' + lengthPx(right) + u' ' + lengthPx(bottom) + u' ' + lengthPx(left);
}

void applyTextStyles(WebNode& input, const QuorlElement& element, const QuorlElement* decoration)
{
    const QuorlElementRef style = ElementRead::objAt(element, key(u"style"));
    const std::optional<double> fontSize = staticNumber(style.get(), u"fontSize");
    input.styles.set(key(u"font-size"), fontSize
                                            ? lengthPx(*fontSize)
                                            : QStringLiteral("var(--text-bodyLarge-size, 16px)"));
    input.styles.set(key(u"line-height"), QStringLiteral("1.5"));
    input.styles.set(
        key(u"color"),
        colourOf(style.get(), u"color").value_or(QStringLiteral("var(--textPrimary, #0F172A)")));
    if (style) {
        if (std::optional<QString> weight =
                CssValueParser::fontWeight(ElementRead::strAt(*style, key(u"fontWeight"))))
            input.styles.set(key(u"font-weight"), *weight);
    }
    if (const std::optional<QString> align = ElementRead::strAt(element, key(u"textAlign"));
        align && *align != u"start" && checkedCssText(*align))
        input.styles.set(key(u"text-align"), *align == u"end" ? QStringLiteral("right") : *align);
    if (std::optional<QString> caret = colourOf(&element, u"cursorColor"))
        input.styles.set(key(u"caret-color"), *caret);
    if (const QuorlElementRef hint =
            decoration ? ElementRead::objAt(*decoration, key(u"hintStyle")) : nullptr) {
        if (std::optional<QString> colour = colourOf(hint.get(), u"color"))
            input.styles.set(key(u"--rfield-ph-c"), *colour);
        if (std::optional<double> size = staticNumber(hint.get(), u"fontSize"))
            input.styles.set(key(u"--rfield-ph-s"), lengthPx(*size));
        if (std::optional<QString> weight =
                CssValueParser::fontWeight(ElementRead::strAt(*hint, key(u"fontWeight"))))
            input.styles.set(key(u"--rfield-ph-w"), *weight);
    }
}

OrderedTextMap boxGeometry(const QuorlElement& element, const QuorlElement* decoration,
                           bool plainField)
{
    OrderedTextMap box;
    if (flagIs(&element, u"expands", u"true"))
        box.set(key(u"height"), QStringLiteral("100%"));
    const bool bare = (plainField && !decoration) ||
                      (decoration && textAt(*decoration, kFirst) == u"collapsed") ||
                      flagIs(decoration, u"isCollapsed", u"true");
    if (bare) {
        box.set(key(u"padding"), QStringLiteral("0"));
        return box;
    }
    const bool disabled =
        flagIs(&element, u"enabled", u"false") || flagIs(decoration, u"enabled", u"false");
    const QuorlElementRef border = decoration ? chosenBorder(*decoration, disabled) : nullptr;
    const QString kind = borderKind(border.get());
    const bool outline = kind == u"outline";
    const bool label = decoration && ElementRead::hasAt(*decoration, key(u"labelText"));
    const bool filled = flagIs(decoration, u"filled", u"true");
    const bool dense = flagIs(decoration, u"isDense", u"true");

    std::optional<EdgeInsetsRecord<double>> sides;
    if (decoration)
        sides = CssValueParser::edgeInsetsValues(
            ElementRead::objAt(*decoration, key(u"contentPadding")).get());
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
    if (sides) {
        top = sides->top;
        right = sides->right;
        bottom = sides->bottom;
        left = sides->left;
    } else {
        if (label && !outline)
            top = dense ? 16 : 24;
        else if (outline)
            top = dense ? 12 : 16;
        else
            top = dense ? 4 : 12;
        bottom = !label || outline ? top : (dense ? 4 : 8);
        left = outline ? 12 : (filled ? 16 : 0);
        right = left;
    }
    if (outline) {
        left += 4;
        right += 4;
    }
    box.set(key(u"padding"), paddingText(top, right, bottom, left));
    if (filled)
        box.set(key(u"background"),
                colourOf(decoration, u"fillColor")
                    .value_or(QStringLiteral("var(--backgroundElevated, rgba(0,0,0,0.04))")));
    if (const QuorlElementRef limits =
            decoration ? ElementRead::objAt(*decoration, key(u"constraints")) : nullptr) {
        const std::pair<const char16_t*, const char16_t*> names[] = {{u"minHeight", u"min-height"},
                                                                     {u"maxHeight", u"max-height"},
                                                                     {u"minWidth", u"min-width"},
                                                                     {u"maxWidth", u"max-width"}};
        for (const auto& [name, property] : names) {
            if (std::optional<double> limit = staticNumber(limits.get(), name))
                box.set(key(property), lengthPx(*limit));
        }
    }
    if (std::optional<QString> shadow = borderShadow(border.get(), kind))
        box.set(key(u"box-shadow"), *shadow);
    if (outline) {
        box.set(key(u"border-radius"),
                border ? CssValueParser::borderRadius(
                             ElementRead::objAt(*border, key(u"borderRadius")).get())
                             .value_or(QStringLiteral("4px"))
                       : QStringLiteral("4px"));
    } else {
        box.set(key(u"border-radius"), QStringLiteral("0"));
    }
    const auto ring = [&](const char16_t* name, const QString& ringKind) {
        const QuorlElementRef ringBorder =
            decoration ? ElementRead::objAt(*decoration, key(name)) : nullptr;
        return borderShadow(ringBorder.get(), ringKind);
    };
    if (std::optional<QString> focus =
            ring(u"focusedBorder", outline ? QStringLiteral("outline") : kind))
        box.set(key(u"--rfield-focus"), *focus);
    if (std::optional<QString> error = ring(u"errorBorder", kind))
        box.set(key(u"--rfield-error"), *error);
    return box;
}

// ---- Assembly

WebNode* textSpan(WebNodeArena& nodes, OrderedTextMap styles, const QString& text)
{
    WebNode* node = nodes.make(QStringLiteral("span"));
    node->styles = std::move(styles);
    node->text = text;
    return node;
}

WebNode* affixText(WebNodeArena& nodes, const QString& text)
{
    OrderedTextMap styles;
    styles.set(key(u"flex"), QStringLiteral("0 0 auto"));
    styles.set(key(u"white-space"), QStringLiteral("pre"));
    return textSpan(nodes, std::move(styles), text);
}

WebNode* floatingLabel(WebNodeArena& nodes, const QuorlElement& decoration, const QString& text)
{
    OrderedTextMap styles;
    styles.set(key(u"position"), QStringLiteral("absolute"));
    styles.set(key(u"left"), QStringLiteral("0"));
    styles.set(key(u"top"), QStringLiteral("0"));
    styles.set(key(u"pointer-events"), QStringLiteral("none"));
    styles.set(key(u"transform-origin"), QStringLiteral("left top"));
    styles.set(key(u"transition"), QStringLiteral("transform .15s, font-size .15s, color .15s"));
    if (textAt(decoration, key(u"floatingLabelBehavior")) == u"always")
        styles.set(key(u"--rfield-lab-up"), QStringLiteral("1"));
    if (const QuorlElementRef labelStyle = ElementRead::objAt(decoration, key(u"labelStyle"))) {
        if (std::optional<QString> colour = colourOf(labelStyle.get(), u"color"))
            styles.set(key(u"color"), *colour);
    }
    WebNode* node = textSpan(nodes, std::move(styles), text);
    node->attributes.set(key(u"data-quorl-label"), QString());
    return node;
}

WebNode* iconSlot(WebNodeArena& nodes, const QuorlElement& element, WebNode* child)
{
    if (!child)
        return nullptr;
    for (const QuorlElementRef& kid : element.childElements()) {
        if (!kid || kid->isObjectElement())
            continue;
        const QString id = textAt(*kid, key(u"id"));
        if (id != u"prefixIcon" && id != u"suffixIcon")
            continue;
        OrderedTextMap styles;
        styles.set(key(u"flex"), QStringLiteral("0 0 auto"));
        styles.set(key(u"display"), QStringLiteral("flex"));
        styles.set(key(u"align-items"), QStringLiteral("center"));
        styles.set(key(u"align-self"), QStringLiteral("center"));
        styles.set(key(u"height"), QStringLiteral("0"));
        styles.set(key(u"order"), id == u"prefixIcon" ? QStringLiteral("-1") : QStringLiteral("1"));
        return web_builders::divWith(nodes, std::move(styles), child);
    }
    return nullptr;
}

WebNode* counter(WebNodeArena& nodes, const QuorlElement& element, const QuorlElement* decoration)
{
    if (decoration && ElementRead::hasAt(*decoration, key(u"counterText"))) {
        const QString text = textAt(*decoration, key(u"counterText"));
        if (text.isEmpty())
            return nullptr;
        OrderedTextMap styles;
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        WebNode* node = textSpan(nodes, std::move(styles), text);
        node->attributes.set(key(u"data-quorl-counter"), QString());
        return node;
    }
    const std::optional<double> maxLength =
        web_builders::finiteNumberAt(element, key(u"maxLength"));
    if (!maxLength)
        return nullptr;
    const QString limit = numberText(*maxLength);
    const std::shared_ptr<QuorlSubscribeVariable> variable =
        ElementRead::varAt(element, key(u"value"));
    const qsizetype count = variable ? textAt(element, key(u"value")).size() : 0;
    OrderedTextMap styles;
    styles.set(key(u"flex"), QStringLiteral("0 0 auto"));
    styles.set(key(u"color"), QStringLiteral("var(--textMuted, #6B7280)"));
    styles.set(key(u"padding-top"), QStringLiteral("4px"));
    WebNode* node = textSpan(nodes, std::move(styles), QString::number(count) + u'/' + limit);
    node->attributes.set(key(u"data-quorl-counter"), QString());
    if (variable) {
        Binding binding;
        binding.target = BindTarget::text;
        binding.source = *ElementRead::rawAt(element, key(u"value"));
        binding.valueWrapper = QStringLiteral("(($1) || '').length + '/") + limit + u'\'';
        node->bindings.push_back(std::move(binding));
    }
    return node;
}

WebNode* subRow(WebNodeArena& nodes, const QuorlElement& element, const QuorlElement* decoration,
                WebNode* errorNode)
{
    const std::optional<QString> helper =
        decoration ? ElementRead::strAt(*decoration, key(u"helperText")) : std::nullopt;
    const std::optional<QString> error =
        decoration ? ElementRead::strAt(*decoration, key(u"errorText")) : std::nullopt;
    WebNode* count = counter(nodes, element, decoration);
    if (!helper && !error && !count && !errorNode)
        return nullptr;
    WebNode* first = errorNode;
    if (!first && error) {
        OrderedTextMap styles;
        styles.set(key(u"color"), QStringLiteral("var(--error, #B3261E)"));
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        first = textSpan(nodes, std::move(styles), *error);
        first->attributes.set(key(u"data-quorl-error"), QString());
    } else if (!first && helper) {
        OrderedTextMap styles;
        styles.set(key(u"color"), QStringLiteral("var(--textMuted, #6B7280)"));
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        first = textSpan(nodes, std::move(styles), *helper);
        first->attributes.set(key(u"data-quorl-helper"), QString());
    } else if (!first) {
        // Keeps the counter at the right end.
        first = textSpan(nodes, OrderedTextMap(), QString());
    }
    OrderedTextMap styles;
    styles.set(key(u"display"), QStringLiteral("flex"));
    styles.set(key(u"justify-content"), QStringLiteral("space-between"));
    styles.set(key(u"gap"), QStringLiteral("8px"));
    styles.set(key(u"font-size"), QStringLiteral("12px"));
    styles.set(key(u"line-height"), QStringLiteral("16px"));
    WebNode* row = web_builders::divWith(nodes, std::move(styles), first);
    row->attributes.set(key(u"data-quorl-sub"), QString());
    if (count)
        row->children.push_back(count);
    return row;
}

// The rules of a form field: one list per named rule of the object, its name first.
Value validationRules(const QuorlElement* validators)
{
    ValueList rules;
    if (!validators)
        return Value::list(std::move(rules));
    for (const auto& [name, value] : validators->params()) {
        if (!name.isString())
            continue;
        ValueList rule = {name};
        if (const QuorlElementRef arguments = ElementRead::objAt(*validators, name)) {
            for (std::size_t i = 0; i < arguments->positionalParams().size(); ++i)
                rule.push_back(ElementRead::read(*arguments, Value(static_cast<std::int64_t>(i)))
                                   .value_or(Value()));
        }
        rules.push_back(Value::list(std::move(rule)));
    }
    return Value::list(std::move(rules));
}

} // namespace

WebFieldParts TextFieldWebBuilder::buildInput(WebNodeArena& nodes, const QuorlElement& element,
                                              bool plainField)
{
    WebFieldParts parts;
    parts.decoration = ElementRead::objAt(element, key(u"decoration"));
    const QuorlElement* decoration = parts.decoration.get();
    const bool obscure = textAt(element, key(u"obscureText")) == u"true";
    const std::optional<double> maxLinesNumber =
        web_builders::finiteNumberAt(element, key(u"maxLines"));
    const double maxLines = maxLinesNumber ? std::trunc(*maxLinesNumber) : 1;
    parts.multiline = maxLines >= 2 && !obscure;

    WebNode* input =
        nodes.make(parts.multiline ? QStringLiteral("textarea") : QStringLiteral("input"));
    parts.input = input;
    if (parts.multiline)
        input->attributes.set(key(u"rows"), numberText(std::min(maxLines, 1e6)));
    else
        input->attributes.set(key(u"type"),
                              obscure ? QStringLiteral("password") : QStringLiteral("text"));
    if (const std::optional<Value> raw = ElementRead::rawAt(element, key(u"obscureText"))) {
        const auto expression = raw->hostAs<QuorlExpressionContext>();
        if ((expression && expression->isReactive()) || quorlVariableOf(*raw)) {
            Binding binding;
            binding.target = BindTarget::attribute;
            binding.name = QStringLiteral("type");
            binding.source = *raw;
            binding.valueWrapper = QStringLiteral("((_o) => R$op.t(_o) ? 'password' : 'text')($1)");
            input->bindings.push_back(std::move(binding));
        }
    }
    std::optional<QString> placeholder = ElementRead::strAt(element, key(u"hint"));
    if (!placeholder)
        placeholder = ElementRead::strAt(element, key(u"placeholder"));
    if (!placeholder && decoration)
        placeholder = ElementRead::strAt(*decoration, key(u"hintText"));
    if (placeholder)
        input->attributes.set(key(u"placeholder"), *placeholder);

    const auto setValue = [&](const QString& text) {
        if (parts.multiline)
            input->text = text;
        else
            input->attributes.set(key(u"value"), text);
    };
    if (ElementRead::varAt(element, key(u"value"))) {
        setValue(textAt(element, key(u"value")));
        Binding binding;
        binding.target = BindTarget::value;
        binding.name = QStringLiteral("value");
        binding.source = *ElementRead::rawAt(element, key(u"value"));
        binding.writeBackEvent = QStringLiteral("input");
        input->bindings.push_back(std::move(binding));
    } else if (std::optional<QString> initial = ElementRead::strAt(element, key(u"initialValue"))) {
        setValue(*initial);
    } else if (std::optional<QString> value = ElementRead::strAt(element, key(u"value"))) {
        setValue(*value);
    }

    applyBrowserHints(element, *input, parts.multiline, obscure);

    if (ElementRead::cbAt(element, key(u"onChanged"))) {
        Binding binding;
        binding.target = BindTarget::event;
        binding.name = QStringLiteral("input");
        binding.source = *ElementRead::rawAt(element, key(u"onChanged"));
        input->bindings.push_back(std::move(binding));
    }
    if (ElementRead::cbAt(element, key(u"onSubmitted"))) {
        Binding binding;
        binding.target = BindTarget::event;
        binding.name = QStringLiteral("keydown");
        binding.source = *ElementRead::rawAt(element, key(u"onSubmitted"));
        binding.guard = QStringLiteral("_e.key === 'Enter'");
        input->bindings.push_back(std::move(binding));
    }
    static const QStringList enterHints = {QStringLiteral("next"),   QStringLiteral("done"),
                                           QStringLiteral("go"),     QStringLiteral("send"),
                                           QStringLiteral("search"), QStringLiteral("previous")};
    if (const QString action = textAt(element, key(u"textInputAction"));
        enterHints.contains(action))
        input->attributes.set(key(u"enterkeyhint"), action);
    if (flagIs(&element, u"enabled", u"false"))
        input->attributes.set(key(u"disabled"), QStringLiteral("disabled"));
    if (flagIs(&element, u"readOnly", u"true"))
        input->attributes.set(key(u"readonly"), QStringLiteral("readonly"));
    if (const std::optional<double> maxLength =
            web_builders::finiteNumberAt(element, key(u"maxLength"));
        maxLength && *maxLength >= 0)
        input->attributes.set(key(u"maxlength"), numberText(std::trunc(*maxLength)));

    const std::pair<const char16_t*, const char16_t*> base[] = {{u"box-sizing", u"border-box"},
                                                                {u"width", u"100%"},
                                                                {u"font-family", u"inherit"},
                                                                {u"background", u"transparent"},
                                                                {u"outline", u"none"},
                                                                {u"margin", u"0"},
                                                                {u"border", u"none"}};
    for (const auto& [property, value] : base)
        input->styles.set(key(property), key(value));
    if (parts.multiline)
        input->styles.set(key(u"resize"), QStringLiteral("none"));
    input->addClass(QStringLiteral("rfield"));

    applyTextStyles(*input, element, decoration);
    parts.boxStyles = boxGeometry(element, decoration, plainField);
    return parts;
}

WebNode* TextFieldWebBuilder::assemble(WebNodeArena& nodes, const QuorlElement& element,
                                       WebFieldParts parts, WebNode* child, WebNode* errorNode)
{
    const QuorlElement* decoration = parts.decoration.get();
    WebNode* input = parts.input;
    const auto decorationText = [&](const char16_t* name) {
        return decoration ? ElementRead::strAt(*decoration, key(name)) : std::nullopt;
    };
    const std::optional<QString> prefix = decorationText(u"prefixText");
    const std::optional<QString> suffix = decorationText(u"suffixText");
    const std::optional<QString> label = decorationText(u"labelText");
    WebNode* icon = iconSlot(nodes, element, child);
    WebNode* sub = subRow(nodes, element, decoration, errorNode);
    const bool boxed = prefix || suffix || label || icon;
    if (!boxed) {
        // The input is the box itself.
        for (const auto& [property, value] : parts.boxStyles)
            input->styles.set(property, value);
    }
    if (!boxed && !sub)
        return input;

    WebNode* field = input;
    if (boxed) {
        // The box's declarations go to the box around the input; where the input had one of
        // them itself (a fill replaces its transparent background), it gives it up too.
        for (const auto& [property, value] : parts.boxStyles)
            input->styles.remove(property);
        const std::pair<const char16_t*, const char16_t*> inner[] = {
            {u"flex", u"1"},
            {u"min-width", u"0"},
            {u"width", u"auto"},
            {u"background", u"transparent"},
            {u"padding", u"0"},
            {u"box-shadow", u"none"},
            {u"--rfield-focus", u"none"}};
        for (const auto& [property, value] : inner)
            input->styles.set(key(property), key(value));
        OrderedTextMap boxStyles;
        boxStyles.set(key(u"position"), QStringLiteral("relative"));
        boxStyles.set(key(u"display"), QStringLiteral("flex"));
        boxStyles.set(key(u"align-items"),
                      parts.multiline ? QStringLiteral("stretch") : QStringLiteral("center"));
        boxStyles.set(key(u"width"), QStringLiteral("100%"));
        for (const auto& [property, value] : parts.boxStyles)
            boxStyles.set(property, value);
        field = web_builders::divWith(nodes, std::move(boxStyles), nullptr);
        field->attributes.set(key(u"data-quorl-box"), QString());
        field->attributes.set(key(u"class"), QStringLiteral("rfield-box"));
        field->children.reserve(1 + std::size_t(bool(prefix)) + std::size_t(bool(suffix)) +
                                std::size_t(icon != nullptr) + std::size_t(bool(label)));
        if (prefix)
            field->children.push_back(affixText(nodes, *prefix));
        field->children.push_back(input);
        if (suffix)
            field->children.push_back(affixText(nodes, *suffix));
        if (icon)
            field->children.push_back(icon);
        if (label) {
            field->children.push_back(floatingLabel(nodes, *decoration, *label));
            // The floating label is a span drawn over the field, not a label element: the input
            // carries its text as its accessible name (an author's own ariaLabel replaces it).
            if (!input->attributes.contains(u"aria-label"))
                input->attributes.set(key(u"aria-label"), *label);
            input->addClass(QStringLiteral("rfield-lab"));
            if (!input->attributes.contains(u"placeholder"))
                input->attributes.set(key(u"placeholder"), QStringLiteral(" "));
        }
    }
    if (!sub)
        return field;
    OrderedTextMap wrapperStyles;
    wrapperStyles.set(key(u"display"), QStringLiteral("flex"));
    wrapperStyles.set(key(u"flex-direction"), QStringLiteral("column"));
    wrapperStyles.set(key(u"width"), QStringLiteral("100%"));
    WebNode* wrapper = web_builders::divWith(nodes, std::move(wrapperStyles), field);
    wrapper->attributes.set(key(u"data-quorl-field"), QString());
    wrapper->children.push_back(sub);
    return wrapper;
}

WebNode* TextFieldWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                    WebNode* child) const
{
    return assemble(nodes, element, buildInput(nodes, element, name() == u"TextField"), child);
}

WebNode* TextFormFieldWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                        WebNode* child) const
{
    WebFieldParts parts = TextFieldWebBuilder::buildInput(nodes, element, false);
    WebNode* input = parts.input;
    if (std::optional<QString> fieldName = ElementRead::strAt(element, key(u"name")))
        input->attributes.set(key(u"name"), *fieldName);
    const std::optional<QString> forced = ElementRead::strAt(element, key(u"forceErrorText"));
    if (forced)
        input->attributes.set(key(u"data-quorl-forced"), *forced);
    const Value rules = validationRules(ElementRead::objAt(element, key(u"validators")).get());
    const bool hasRules = !rules.toList()->empty();
    if (hasRules) {
        if (const Result<QString> json = encodeJson(rules))
            input->attributes.set(key(u"data-quorl-rules"), *json);
    }
    if (textAt(element, key(u"autovalidateMode")) == u"always")
        input->attributes.set(key(u"data-quorl-auto"), QStringLiteral("always"));
    WebNode* errorSlot = nullptr;
    if (hasRules || forced) {
        OrderedTextMap styles;
        styles.set(key(u"display"), QStringLiteral("none"));
        styles.set(key(u"color"), QStringLiteral("var(--error, #B3261E)"));
        styles.set(key(u"padding-top"), QStringLiteral("4px"));
        errorSlot = nodes.make(QStringLiteral("span"));
        errorSlot->styles = std::move(styles);
        errorSlot->attributes.set(key(u"data-quorl-error"), QString());
    }
    return TextFieldWebBuilder::assemble(nodes, element, std::move(parts), child, errorSlot);
}

WebNode* CupertinoTextFieldWebBuilder::build(WebNodeArena& nodes, QuorlElement& element,
                                             WebNode*) const
{
    OrderedTextMap styles;
    const std::pair<const char16_t*, const char16_t*> look[] = {{u"display", u"flex"},
                                                                {u"align-items", u"center"},
                                                                {u"min-height", u"36px"},
                                                                {u"padding", u"7px 10px"},
                                                                {u"border", u"0.5px solid #c7c7cc"},
                                                                {u"border-radius", u"8px"},
                                                                {u"background", u"#ffffff"},
                                                                {u"color", u"#c7c7cc"},
                                                                {u"font-size", u"17px"}};
    for (const auto& [property, value] : look)
        styles.set(key(property), key(value));
    return web_builders::divWith(
        nodes, std::move(styles),
        textSpan(nodes, OrderedTextMap(), textAt(element, key(u"placeholder"))));
}

WebNode* FormWebBuilder::build(WebNodeArena& nodes, QuorlElement&,
                               const std::vector<WebNode*>& children) const
{
    WebNode* node = nodes.make(QStringLiteral("form"));
    node->attributes.set(key(u"novalidate"), QStringLiteral("novalidate"));
    node->attributes.set(key(u"onsubmit"), QStringLiteral("return false"));
    node->styles.set(key(u"display"), QStringLiteral("contents"));
    node->children = children;
    return node;
}

} // namespace quorl
