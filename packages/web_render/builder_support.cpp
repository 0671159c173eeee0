#include "web_render/builder_support.h"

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

std::optional<double> finiteNumberAt(const QuorlElement& element, const Value& key)
{
    const std::optional<double> number = ElementRead::doubleAt(element, key);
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

QString textAt(const QuorlElement& element, const Value& key)
{
    return ElementRead::strAt(element, key).value_or(QString());
}

std::optional<QString> authoredSize(const QuorlElement& element, const Value& key)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, key);
    if (raw && raw->isString())
        return CssValueParser::sizeLength(*raw);
    const std::optional<double> number = finiteNumberAt(element, key);
    if (!number || *number < 0)
        return std::nullopt;
    return CssValueParser::px(number);
}

FlexAlignmentPair alignmentAt(const QuorlElement& element, const char16_t* fallback)
{
    return CssValueParser::flexAlignment(
        ElementRead::read(element, u"alignment").value_or(Value(fallback)));
}

} // namespace quorl::web_builders
