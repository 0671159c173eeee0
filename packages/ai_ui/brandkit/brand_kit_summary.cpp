/*
 * Turns the stored model of one library kit into the flat summary that the kit list shows, and
 * gives the texts for a kit's source. brandKitToViewModel is the entry point: it hands the same
 * kit to separate helpers for colours, fonts and the spacing label, which do not depend on each
 * other or on their order. Values that cannot be read are skipped or replaced by a fallback, so a
 * partly filled kit still gives a summary. The only state kept between calls is two constant
 * lookup sets.
 */
#include "ai_ui/brandkit/brand_kit_summary.h"

#include "base/number_text.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "project/brand_kit.h"
#include "render/value_parser.h"

#include <QSet>

namespace quorl {

namespace {

using value_fields::mapOf;
using value_fields::numberOf;

// A family names a font only when it is not blank.
std::optional<QString> usableFamily(const std::optional<QString>& family)
{
    if (!family || family->trimmed().isEmpty())
        return std::nullopt;
    return family;
}

// "heading", "mono" or "body", by what the style's name says it is for.
QString usageOfStyle(const QString& styleName)
{
    static const QSet<QString> headings = {u"display"_qs, u"heading"_qs, u"title"_qs,
                                           u"h1"_qs,      u"h2"_qs,      u"h3"_qs};
    static const QSet<QString> monos = {u"code"_qs, u"mono"_qs};
    // The whole name must match after trimming and lowercasing: " H1 " is a heading, but "h1
    // large" falls through to "body".
    const QString name = styleName.trimmed().toLower();
    if (headings.contains(name))
        return u"heading"_qs;
    if (monos.contains(name))
        return u"mono"_qs;
    return u"body"_qs;
}

std::vector<std::pair<QString, tk::Color>> summaryColors(const BrandKit& kit)
{
    std::vector<std::pair<QString, tk::Color>> colors;
    for (const BrandColor& color : kit.colors) {
        // Dark stands in only when no light value is stored; a light text that does not parse
        // drops the colour, even if dark would parse.
        const std::optional<QString> value = color.light ? color.light : color.dark;
        if (!value)
            continue;
        if (const std::optional<tk::Color> parsed = QuorlValueParser::tryParseColor(Value(*value)))
            colors.emplace_back(color.token, *parsed);
    }
    return colors;
}

std::vector<BrandFont> summaryFonts(const BrandKit& kit)
{
    std::vector<BrandFont> fonts;
    if (!kit.typography)
        return fonts;
    const BrandKitTypography& typography = *kit.typography;
    const std::optional<QString> defaultFamily = usableFamily(typography.fontFamily);
    const std::optional<QString> monoFamily = usableFamily(typography.fontFamilyMono);
    // Without styles the default family alone makes one "body" entry with no weights; with styles
    // there is one entry per style, so a family can repeat.
    if (typography.styles.empty()) {
        if (defaultFamily)
            fonts.push_back({*defaultFamily, {}, u"body"_qs});
        return fonts;
    }
    for (const auto& [name, style] : typography.styles) {
        const QString usage = usageOfStyle(name);
        std::optional<QString> family = usableFamily(style.fontFamily);
        // The style's own family wins, then the mono family for mono styles, then the default.
        // This test must come before the default is filled in, or the mono family would never be
        // used.
        if (!family && usage == u"mono" && monoFamily)
            family = monoFamily;
        if (!family)
            family = defaultFamily;
        std::vector<std::int64_t> weights;
        if (style.fontWeight)
            weights.push_back(*style.fontWeight);
        // With no family at any step the entry stays, with an empty family, so its usage and
        // weight are still listed.
        fonts.push_back({family.value_or(QString()), std::move(weights), usage});
    }
    return fonts;
}

// The size classes whose values a per-class spacing token gives.
constexpr QStringView kSizeClasses[] = {u"expanded", u"medium", u"compact"};

// Finds the minimum over single values and per-class values alike: tokens 8 and {compact: 2.5,
// expanded: 6} give "2.5px base".
std::optional<QString> spacingLabel(const BrandKit& kit)
{
    std::optional<double> smallest;
    const auto consider = [&smallest](const Value& value) {
        const std::optional<double> number = numberOf(value);
        // Zero and negative numbers are passed over, so a "none" token of 0 cannot become the
        // base.
        if (number && *number > 0 && (!smallest || *number < *smallest))
            smallest = number;
    };
    for (const auto& [name, token] : kit.spacing) {
        if (const ValueMap* perClass = mapOf(token)) {
            for (const QStringView sizeClass : kSizeClasses)
                consider(value_fields::field(*perClass, sizeClass));
        } else {
            consider(token);
        }
    }
    if (!smallest)
        return std::nullopt;
    // The shortest text of the number: "4" for 4.0, "2.5" for 2.5.
    return formatShortestDouble(*smallest) + u"px base"_qs;
}

} // namespace

QString brandKitSourceLabel(BrandKitSource source, bool russian)
{
    switch (source) {
    case BrandKitSource::figma:
        return u"Figma"_qs;
    case BrandKitSource::json:
        return u"JSON"_qs;
    case BrandKitSource::manual:
        return russian ? u"Вручную"_qs : u"Manual"_qs;
    case BrandKitSource::instagram:
        return u"Instagram"_qs;
    }
    return {};
}

QString brandKitSourceName(BrandKitSource source)
{
    switch (source) {
    case BrandKitSource::figma:
        return u"figma"_qs;
    case BrandKitSource::json:
        return u"json"_qs;
    case BrandKitSource::manual:
        return u"manual"_qs;
    case BrandKitSource::instagram:
        return u"instagram"_qs;
    }
    return {};
}

BrandKitSummary brandKitToViewModel(const BrandKit& kit, const QString& uid)
{
    BrandKitSummary summary;
    summary.id = uid;
    // Trimming only decides whether the name is blank; a name that is kept goes out with its
    // spaces.
    summary.name = kit.name.trimmed().isEmpty() ? uid : kit.name;
    summary.colors = summaryColors(kit);
    summary.fonts = summaryFonts(kit);
    for (const BrandLogo& logo : kit.logos)
        summary.logos << logo.name;
    summary.source = BrandKitSource::manual;
    summary.spacingToken = spacingLabel(kit);
    return summary;
}

} // namespace quorl
