#include "ai_ui/util/neutral_palette.h"

#include "design_tokens/quorl_colors.h"

#include "toolkit/material/color_science/hct.h"

#include <array>

namespace quorl {

namespace {

using tk::color_science::Hct;

struct NeutralTone {
    const char16_t* token;
    double lightChroma;
    double lightTone;
    double darkChroma;
    double darkTone;
};

// The elevated background is lighter than the page in both themes; the surface is darker than
// the page in light but lighter in dark.
constexpr std::array<NeutralTone, 7> kNeutralTones = {{
    {u"backgroundPage", 4, 98, 4, 6},
    {u"backgroundSurface", 4, 94, 4, 12},
    {u"backgroundElevated", 4, 100, 4, 17},
    {u"textPrimary", 4, 10, 4, 90},
    {u"textSecondary", 8, 30, 8, 80},
    {u"textMuted", 8, 50, 8, 60},
    {u"border", 8, 80, 8, 30},
}};

tk::Color hct(double hue, double chroma, double tone)
{
    return tk::Color(Hct::from(hue, chroma, tone).argb());
}

// Alpha has no hue: the colour is read as the opaque colour of its red, green and blue.
Hct hctOf(tk::Color color)
{
    return Hct::fromArgb(color.withAlpha(0xFF).value());
}

tk::Color onColor(tk::Color color)
{
    const Hct h = hctOf(color);
    return readableOnColor(h.hue(), h.tone());
}

} // namespace

tk::Color readableOnColor(double hue, double tone)
{
    return tone >= 60 ? hct(hue, 4, 15) : hct(hue, 4, 100);
}

std::vector<std::pair<QString, QString>>
generateNeutralsFromPrimary(const NeutralPaletteInputs& inputs)
{
    const double hue = hctOf(inputs.primary).hue();
    const bool dark = inputs.brightness == tk::Brightness::dark;
    std::vector<std::pair<QString, QString>> neutrals;
    neutrals.reserve(kNeutralTones.size() + 2);
    for (const NeutralTone& t : kNeutralTones) {
        neutrals.emplace_back(QString::fromUtf16(t.token),
                              QuorlColors::hex(dark ? hct(hue, t.darkChroma, t.darkTone)
                                                    : hct(hue, t.lightChroma, t.lightTone)));
    }
    neutrals.emplace_back(u"onPrimary"_qs, QuorlColors::hex(onColor(inputs.primary)));
    neutrals.emplace_back(u"onAccent"_qs, QuorlColors::hex(onColor(inputs.accent)));
    return neutrals;
}

QString brandNeutralRole(QStringView token)
{
    for (int i = 0; i < int(kNeutralTones.size()); ++i) {
        if (token != QStringView(kNeutralTones[i].token))
            continue;
        return i < 3 ? u"background"_qs : i < 6 ? u"text"_qs : u"border"_qs;
    }
    return u"onColor"_qs;
}

} // namespace quorl
