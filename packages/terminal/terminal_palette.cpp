#include "terminal/terminal_palette.h"

#include <algorithm>

namespace quorl {

namespace {

// The colour moved `amount` (0..1) of the way to `target`, opaque.
tk::Color toward(tk::Color color, tk::Color target, double amount)
{
    const auto mix = [amount](int from, int to) { return int(from + (to - from) * amount + 0.5); };
    return tk::Color::fromARGB(255, mix(color.red(), target.red()),
                               mix(color.green(), target.green()),
                               mix(color.blue(), target.blue()));
}

} // namespace

TerminalPalette TerminalPalette::of(const QuorlColors& colors, tk::Brightness brightness)
{
    const bool dark = brightness == tk::Brightness::dark;
    TerminalPalette palette;
    palette.foreground = colors.textPrimary;
    palette.background = colors.backgroundPage;
    palette.cursor = colors.primary;
    // Magenta and cyan have no editor token; these sit beside the primary and the accent.
    const tk::Color magenta(dark ? 0xFFD17BF5 : 0xFFA21CAF);
    const tk::Color cyan(dark ? 0xFF3EC7D6 : 0xFF0E7490);
    const tk::Color black = dark ? colors.border : colors.textPrimary;
    const tk::Color white = dark ? colors.textPrimary : colors.border;
    palette.base = {black,         colors.error, colors.accent, colors.warning,
                    colors.primary, magenta,     cyan,          white};
    // The bright eight: lighter on the dark page, darker on the light one.
    const tk::Color lift = dark ? tk::Color(0xFFFFFFFF) : tk::Color(0xFF000000);
    for (std::size_t i = 0; i < 8; ++i)
        palette.base[i + 8] = toward(palette.base[i], lift, dark ? 0.3 : 0.2);
    // Bright black is the grey of faint text, which the dark page still shows.
    palette.base[8] = dark ? tk::Color(0xFF7E7899) : tk::Color(0xFF8A85A8);
    return palette;
}

tk::Color TerminalPalette::indexed(int index) const
{
    index = std::clamp(index, 0, 255);
    if (index < 16)
        return base[std::size_t(index)];
    if (index < 232) {
        static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
        const int cube = index - 16;
        return tk::Color::fromARGB(255, kLevels[cube / 36], kLevels[(cube / 6) % 6],
                                   kLevels[cube % 6]);
    }
    const int grey = 8 + 10 * (index - 232);
    return tk::Color::fromARGB(255, grey, grey, grey);
}

tk::Color TerminalPalette::resolve(const TerminalColor& color) const
{
    switch (color.kind) {
    case TerminalColor::Kind::defaultForeground:
        return foreground;
    case TerminalColor::Kind::defaultBackground:
        return background;
    case TerminalColor::Kind::indexed:
        return indexed(color.index);
    case TerminalColor::Kind::rgb:
        return tk::Color(0xFF000000u | color.rgb);
    }
    return foreground;
}

} // namespace quorl
