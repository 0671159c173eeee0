#include "web_render/css_value_parser.h"

#include "base/number_text.h"

#include <QRegularExpression>

#include <cmath>

namespace quorl {

namespace {

std::optional<QString> cssPixels(double value)
{
    // "NaNpx" or "Infinitypx" would reach the page as a broken declaration.
    if (!std::isfinite(value))
        return std::nullopt;
    return formatShortestDouble(value) + QStringLiteral("px");
}

const QRegularExpression& cssLengthWithUnit()
{
    static const QRegularExpression pattern(
        QStringLiteral("^-?[0-9.]+(px|svw|svh|lvw|lvh|dvw|dvh|vmin|vmax|vw|vh|%)$"));
    return pattern;
}

} // namespace

std::optional<QString> CssValueParser::sizeLength(const Value& value)
{
    if (value.isInt())
        return intToText(value.toInt()) + QStringLiteral("px");
    if (value.isDouble())
        return cssPixels(value.toDouble());
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<double> number = parseDouble(text))
        return cssPixels(*number);
    if (cssLengthWithUnit().match(text).hasMatch())
        return text;
    return std::nullopt;
}

} // namespace quorl
