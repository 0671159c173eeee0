/*
 * Converts the stored model of a brand kit into the plain values that the studio shows.
 * brandKitViewOf drives it: it hands each section of the kit to a small converter and collects the
 * results, and the converters share no state. They treat gaps differently: some missing numbers
 * become 0, some stay empty, and some entries are dropped, so check the converter before relying
 * on a count or a zero.
 */
#include "editor_core/brand_kit_view.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "project/brand_identifier.h"
#include "project/brand_kit.h"

namespace quorl {

namespace {

using value_fields::numberOf;

// Keys of a ValueMap are Values, so a key that is not a string is turned into text rather than
// lost.
QString tokenNameOf(const Value& key)
{
    return key.isString() ? key.toString() : valueToText(key);
}

// A family of the file model, none when it is blank: a blank family names no font.
std::optional<QString> namedFamilyOf(const std::optional<QString>& family)
{
    // Trimming serves only the test; a family that passes is returned as stored, outer spaces
    // included.
    if (!family || family->trimmed().isEmpty())
        return std::nullopt;
    return family;
}

// Keeps every entry and its Value untouched, because a size may be a map of size classes instead
// of a number; numberTokensOf would drop such an entry.
std::vector<std::pair<QString, Value>> sizeTokensOf(const ValueMap& map)
{
    std::vector<std::pair<QString, Value>> entries;
    entries.reserve(map.size());
    for (const auto& [key, value] : map)
        entries.emplace_back(tokenNameOf(key), value);
    return entries;
}

std::vector<std::pair<QString, double>> numberTokensOf(const ValueMap& map)
{
    std::vector<std::pair<QString, double>> numbers;
    for (const auto& [key, value] : map) {
        // An entry whose value gives no number is left out, so the result can be shorter than the
        // map.
        if (const std::optional<double> number = numberOf(value))
            numbers.emplace_back(tokenNameOf(key), *number);
    }
    return numbers;
}

std::vector<BrandKitColorToken> colorTokensOf(const BrandKit& kit)
{
    std::vector<BrandKitColorToken> colors;
    colors.reserve(kit.colors.size());
    // A missing role becomes an empty text, while light and dark stay optional, so an unset colour
    // can still be told from an empty one.
    for (const BrandColor& color : kit.colors)
        colors.push_back({color.token, color.light, color.dark, color.role.value_or(QString())});
    return colors;
}

// Only the size falls back to 0. Line height and letter spacing stay empty when unset, which keeps
// "not given" apart from a real 0.
BrandKitTextStyleSpec textStyleSpecOf(const QString& name, const BrandTextStyle& style)
{
    return {name,
            numberOf(style.fontSize).value_or(0),
            style.fontWeight,
            numberOf(style.lineHeight),
            numberOf(style.letterSpacing),
            style.fontFamily,
            style.color};
}

// The "Text.<style>" macros that the kit's macro file gets, one per style under the identifier
// the macro file names it by; styles without an identifier or with a taken one get no macro.
void addGeneratedTextComponents(const BrandKitTypography& typography,
                                std::vector<BrandKitComponentSpec>& components)
{
    // An identifier "title" gives a component "Text.title" with an empty source and the generated
    // flag set.
    for (const auto& [identifier, style] : underBrandIdentifiers(typography.styles))
        components.push_back({QStringLiteral("Text.") + identifier, QString(), true});
}

std::vector<BrandKitComponentSpec> componentSpecsOf(const BrandKit& kit)
{
    std::vector<BrandKitComponentSpec> components;
    // The generated components must be added before the authored ones, since the view promises
    // that order.
    if (kit.typography)
        addGeneratedTextComponents(*kit.typography, components);
    for (const BrandComponent& component : kit.components)
        components.push_back({component.name, component.source, false});
    return components;
}

std::vector<std::pair<QString, BrandKitShadowSpec>> shadowSpecsOf(const BrandKit& kit)
{
    std::vector<std::pair<QString, BrandKitShadowSpec>> shadows;
    shadows.reserve(kit.shadows.size());
    for (const auto& [name, shadow] : kit.shadows) {
        // The values are matched to fields by position, so they must follow the declaration order
        // of BrandKitShadowSpec: blur, color, spread, x, y. Four of the five are doubles, and
        // swapping those would still compile.
        shadows.emplace_back(name,
                             BrandKitShadowSpec{numberOf(shadow.blur).value_or(0), shadow.color,
                                                numberOf(shadow.spread).value_or(0),
                                                numberOf(shadow.x).value_or(0),
                                                numberOf(shadow.y).value_or(0)});
    }
    return shadows;
}

BrandKitVoiceSpec voiceSpecOf(const BrandKit& kit)
{
    BrandKitVoiceSpec voice;
    // Without a voice record the lists stay empty and so does the tone, which leads to the
    // fallback below. A record whose own tone is empty takes the same fallback.
    if (kit.voice) {
        voice.bad = kit.voice->bad;
        voice.forbidden = kit.voice->forbidden;
        voice.good = kit.voice->good;
        voice.keywords = kit.voice->keywords;
        voice.tone = kit.voice->tone;
    }
    // Kits written before the voice record keep their tone as separate lines.
    if (voice.tone.isEmpty())
        voice.tone = kit.voiceTone.join(u'\n');
    return voice;
}

} // namespace

BrandKitView brandKitViewOf(const BrandKit& kit, const QString& uid)
{
    BrandKitView view;
    // A name of spaces alone counts as missing. Any other name is kept untrimmed.
    view.name = kit.name.trimmed().isEmpty() ? uid : kit.name;
    view.colors = colorTokensOf(kit);
    // A kit without typography leaves both families unset and the font assets and text styles
    // empty.
    if (kit.typography) {
        const BrandKitTypography& typography = *kit.typography;
        view.fontFamily = namedFamilyOf(typography.fontFamily);
        view.fontFamilyMono = namedFamilyOf(typography.fontFamilyMono);
        view.fontAssets = typography.fontAssets;
        for (const auto& [name, style] : typography.styles)
            view.textStyles.push_back(textStyleSpecOf(name, style));
    }
    view.spacing = sizeTokensOf(kit.spacing);
    view.radii = sizeTokensOf(kit.radii);
    view.shadows = shadowSpecsOf(kit);
    view.breakpoints = numberTokensOf(kit.breakpoints);
    view.responsive = numberTokensOf(kit.responsive);
    view.components = componentSpecsOf(kit);
    for (const BrandLogo& logo : kit.logos)
        view.logos.push_back({logo.name, logo.path, logo.tint});
    view.voice = voiceSpecOf(kit);
    for (const BrandIconFont& icon : kit.icons)
        view.iconSets.push_back({icon.family, icon.path, icon.slug, icon.styled});
    return view;
}

} // namespace quorl
