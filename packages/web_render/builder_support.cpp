/*
 * Shared helpers that read an element's parameters and turn them into CSS text, flex keywords or
 * click bindings, and that wrap a child in a styled div. The functions in pairs split the work:
 * the one ending in At finds the stored value, the one ending in Of converts it, so a caller that
 * already holds the value can skip the lookup.
 */
#include "web_render/builder_support.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"

#include <cmath>

namespace quorl::web_builders {

WebNode* divWith(WebNodeArena& nodes, OrderedTextMap styles, WebNode* child)
{
    WebNode* node = nodes.make(QStringLiteral("div"));
    node->styles = std::move(styles);
    if (child)
        node->children.push_back(child);
    return node;
}

std::optional<double> finiteNumberAt(const QuorlElement& element, ParamKey key)
{
    return finiteNumberOf(ElementRead::stored(element, key));
}

std::optional<double> finiteNumberOf(const Value* stored)
{
    const std::optional<double> number = ElementRead::doubleOf(stored);
    // isfinite rejects NaN as well as both infinities, so callers can compare and multiply the
    // result without further checks.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

QString finitePx(const std::optional<double>& number)
{
    if (!number || !std::isfinite(*number))
        return {};
    return CssValueParser::px(number);
}

QString textAt(const QuorlElement& element, ParamKey key)
{
    return ElementRead::strAt(element, key).value_or(QString());
}

QString textOf(const Value* stored)
{
    return ElementRead::strOf(stored).value_or(QString());
}

std::optional<QString> authoredSize(const QuorlElement& element, ParamKey key)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, key);
    // Text is tested first so that sizeLength can read lengths written with a unit; a text it
    // rejects is not retried as a number. For other values zero is kept and only negative numbers
    // are dropped.
    if (raw && raw->isString())
        return CssValueParser::sizeLength(*raw);
    const std::optional<double> number = finiteNumberAt(element, key);
    if (!number || *number < 0)
        return std::nullopt;
    return CssValueParser::px(number);
}

std::optional<QString> colourAt(const QuorlElement& element, const char16_t* name)
{
    return colourOf(ElementRead::stored(element, name));
}

std::optional<QString> colourOf(const Value* stored)
{
    const std::optional<Value> value = ElementRead::readOf(stored);
    return value ? CssValueParser::color(*value) : std::nullopt;
}

std::optional<Value> reactiveRaw(const QuorlElement& element, ParamKey key)
{
    std::optional<Value> raw = ElementRead::rawAt(element, key);
    if (!raw)
        return std::nullopt;
    if (quorlVariableOf(*raw))
        return raw;
    // An expression that is not reactive gives none, since its value cannot change in the page and
    // needs no binding.
    if (const auto expression = raw->hostAs<QuorlExpressionContext>();
        expression && expression->isReactive())
        return raw;
    return std::nullopt;
}

Binding clickBinding(const Value& source)
{
    Binding binding;
    binding.target = BindTarget::event;
    binding.name = QStringLiteral("click");
    binding.source = source;
    return binding;
}

FlexAlignmentPair alignmentAt(const QuorlElement& element, const char16_t* fallback)
{
    // The fallback is wrapped as a Value so that it takes the same path through flexAlignment as
    // an authored alignment.
    return CssValueParser::flexAlignment(
        ElementRead::read(element, u"alignment").value_or(Value(web_params::key(fallback))));
}

} // namespace quorl::web_builders
