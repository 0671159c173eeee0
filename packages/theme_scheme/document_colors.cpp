/*
 * Reads a theme document's tokens and turns them into a colour scheme, a few optional surfaces and
 * a flat list of named colours. The brightness is settled first, as it decides the scheme that the
 * tokens then overwrite role by role. named() works from that result alone and never returns to
 * the document, so its colours already include every fallback.
 */
#include "theme_scheme/document_colors.h"

#include "theme_scheme/color_value.h"

#include <cmath>

namespace quorl::theme_colors {

namespace {

// The pointer is borrowed from the document, so it holds only while the document lives and keeps
// that section.
const ValueMap* section(const ValueMap& document, const QString& key)
{
    const Value* value = document.find(Value(key));
    return value && value->isMap() ? value->toMap().get() : nullptr;
}

// Absent and null both give nothing, which lets a caller fall back. An unreadable value gives
// black, which counts as set and stops the fallback.
std::optional<tk::Color> colorAt(const ValueMap& values, const QString& key)
{
    const Value* value = values.find(Value(key));
    if (!value || value->isNull())
        return std::nullopt;
    return colorOfValue(*value).value_or(tk::Color(0xFF000000u));
}

// Undoes the sRGB curve, since luminance weights apply to linear light. Channels 0 to 10 take the
// straight part (10 / 255 = 0.039), and from 11 on the power applies.
double linearChannel(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1.
double relativeLuminance(tk::Color color)
{
    return 0.2126 * linearChannel(color.red()) + 0.7152 * linearChannel(color.green()) +
           0.0722 * linearChannel(color.blue());
}

} // namespace

std::optional<tk::Color> token(const ValueMap& document, const QString& name)
{
    if (const ValueMap* colors = section(document, QStringLiteral("colors"))) {
        // Presence decides, not the value: a null in "colors" still hides a top-level token of the
        // same name, and the token counts as absent.
        if (colors->contains(Value(name)))
            return colorAt(*colors, name);
    }
    return colorAt(document, name);
}

tk::Brightness brightness(const ValueMap& document)
{
    const Value written = document.value(Value(QStringLiteral("brightness")));
    if (written.isString() && written.toString() == u"dark")
        return tk::Brightness::dark;
    if (written.isString() && written.toString() == u"light")
        return tk::Brightness::light;
    // Reached also when "brightness" holds some other text or type.
    std::optional<tk::Color> background = token(document, QStringLiteral("backgroundPage"));
    if (!background)
        background = token(document, QStringLiteral("backgroundSurface"));
    if (!background)
        return tk::Brightness::light;
    // Half of linear light is brighter than the middle grey: #808080 has a luminance of about 0.22
    // and so counts as dark.
    return relativeLuminance(*background) < 0.5 ? tk::Brightness::dark : tk::Brightness::light;
}

ThemeDocumentColors of(const ValueMap& document)
{
    const tk::Brightness tone = brightness(document);
    const auto read = [&](const char16_t* name) {
        return token(document, QString::fromUtf16(name));
    };
    const std::optional<tk::Color> primary = read(u"primary");

    ThemeDocumentColors colors;
    tk::ColorScheme& scheme = colors.scheme;
    scheme =
        primary ? tk::ColorScheme::fromSeed(*primary, tone) : tk::ColorScheme::forBrightness(tone);
    // An absent token leaves the seeded role alone. The primary is set again after seeding because
    // the scheme's own primary is a tone derived from the seed, not necessarily the token's exact
    // colour.
    const auto set = [](tk::Color& role, std::optional<tk::Color> value) {
        if (value)
            role = *value;
    };
    set(scheme.primary, primary);
    set(scheme.onPrimary, read(u"onPrimary"));
    set(scheme.primaryContainer, read(u"primarySoft"));
    set(scheme.onPrimaryContainer, read(u"textPrimary"));
    set(scheme.onSurface, read(u"textPrimary"));
    set(scheme.secondary, read(u"accent"));
    // Text on the accent falls back to the token for text on the primary, and with neither the
    // seeded role stays.
    const std::optional<tk::Color> onAccent = read(u"onAccent");
    set(scheme.onSecondary, onAccent ? onAccent : read(u"onPrimary"));
    set(scheme.surface, read(u"backgroundSurface"));
    set(scheme.surfaceContainerHighest, read(u"backgroundElevated"));
    set(scheme.onSurfaceVariant, read(u"textMuted"));
    set(scheme.outline, read(u"border"));
    set(scheme.outlineVariant, read(u"borderSoft"));
    set(scheme.error, read(u"error"));

    // Kept as optionals next to the scheme, so a caller can still tell a token that was set from a
    // role that was filled in.
    colors.page = read(u"backgroundPage");
    colors.canvas = read(u"backgroundSurface");
    colors.card = read(u"backgroundElevated");
    colors.divider = read(u"border");
    colors.icon = read(u"icon");
    if (!colors.icon)
        colors.icon = read(u"iconMuted");
    return colors;
}

std::vector<std::pair<QString, tk::Color>> named(const ThemeDocumentColors& colors)
{
    const tk::ColorScheme& s = colors.scheme;
    std::vector<std::pair<QString, tk::Color>> out;
    // The 10 is the number of entries in the token table below; a longer table should raise it to
    // avoid a reallocation.
    out.reserve(tk::ColorScheme::roles().size() + 10);
    for (const auto& [name, member] : tk::ColorScheme::roles())
        out.emplace_back(name, s.*member);
    // Page and canvas go through their accessors, which fall back to the scheme's surface. The
    // others read the roles that of() has already overwritten with their tokens.
    const std::pair<const char16_t*, tk::Color> tokens[] = {
        {u"backgroundPage", colors.pageColor()},
        {u"backgroundSurface", colors.canvasColor()},
        {u"backgroundElevated", s.surfaceContainerHighest},
        {u"border", s.outline},
        {u"borderSoft", s.outlineVariant},
        {u"textPrimary", s.onSurface},
        {u"textMuted", s.onSurfaceVariant},
        {u"accent", s.secondary},
        {u"onAccent", s.onSecondary},
        {u"primarySoft", s.primaryContainer},
    };
    for (const auto& [name, color] : tokens)
        out.emplace_back(QString::fromUtf16(name), color);
    return out;
}

} // namespace quorl::theme_colors
