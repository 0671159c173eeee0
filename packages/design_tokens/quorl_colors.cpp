/*
 * Expands the shared token list three times: into the dark palette, the light palette, and pairs
 * of name and text read from the palette in hand.
 */
#include "design_tokens/quorl_colors.h"

namespace quorl {

const QuorlColors& QuorlColors::dark()
{
// Designated initialisers must follow declaration order, which holds because the fields come from
// the same list.
#define QUORL_COLOR_DARK(name, dark, light) .name = tk::Color(dark),
    static const QuorlColors palette{QUORL_COLOR_TOKENS(QUORL_COLOR_DARK)};
#undef QUORL_COLOR_DARK
    return palette;
}

const QuorlColors& QuorlColors::light()
{
#define QUORL_COLOR_LIGHT(name, dark, light) .name = tk::Color(light),
    static const QuorlColors palette{QUORL_COLOR_TOKENS(QUORL_COLOR_LIGHT)};
#undef QUORL_COLOR_LIGHT
    return palette;
}

std::vector<std::pair<QString, QString>> QuorlColors::toTokenMap() const
{
    std::vector<std::pair<QString, QString>> tokens;
#define QUORL_COLOR_TOKEN(name, dark, light)                                                       \
    if (QLatin1StringView(#name) != QLatin1StringView("canvas"))                                   \
        tokens.emplace_back(QStringLiteral(#name), hex(name));
    QUORL_COLOR_TOKENS(QUORL_COLOR_TOKEN)
#undef QUORL_COLOR_TOKEN
    return tokens;
}

QString QuorlColors::hex(tk::Color color)
{
    // Padding to eight digits keeps a leading zero: 0x0F9B8AFB becomes "#0F9B8AFB", not
    // "#F9B8AFB".
    return u'#' + QStringLiteral("%1").arg(color.value(), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace quorl
