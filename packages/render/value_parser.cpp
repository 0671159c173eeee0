/*
 * Reads colours through colorOfValue, and falls back to opaque black where a caller needs a
 * definite colour.
 */
#include "render/value_parser.h"

#include "theme_scheme/color_value.h"

namespace quorl {

std::optional<tk::Color> QuorlValueParser::tryParseColor(const Value& value)
{
    return colorOfValue(value);
}

tk::Color QuorlValueParser::parseColor(const Value& value)
{
    return tryParseColor(value).value_or(tk::Color(0xFF000000u));
}

} // namespace quorl
