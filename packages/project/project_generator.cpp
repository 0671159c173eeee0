/*
 * Composes the contents of a new brand kit folder in memory. brandKit() builds a manifest and the
 * kit from defaultBrandKit(), encodes both as text and returns them as a plan; it writes nothing
 * to disk itself. The default colours come from a constant table, and composeConfigName() supplies
 * the configuration's name.
 */
#include "project/project_generator.h"

#include "project/json_document.h"
#include "project/manifest_file.h"
#include "project/project_manifest.h"

namespace quorl {

namespace {

// Plain pointers to UTF-16 literals let the table be a compile-time constant; defaultBrandKit()
// makes the strings when a kit is built.
struct DefaultColor {
    const char16_t* token;
    const char16_t* role;
    const char16_t* light;
    const char16_t* dark;
};

// Row order is the order of the colours in the kit. The values are independent copies: light
// "textMuted" repeats the last six digits of light "textPrimary", and dark "textMuted" those of
// dark "textSecondary", so editing one row does not carry over to the other.
constexpr DefaultColor kDefaultColors[] = {
    {u"primary", u"primary", u"#FF6938EF", u"#FF9B8AFB"},
    {u"accent", u"accent", u"#FF047857", u"#FF29C467"},
    {u"backgroundPage", u"background", u"#FFFAFAFF", u"#FF0E0826"},
    {u"backgroundSurface", u"background", u"#FFF4F1FB", u"#FF15102E"},
    {u"backgroundElevated", u"background", u"#FFFFFFFF", u"#FF1B1539"},
    {u"textPrimary", u"text", u"#FF14082F", u"#FFFAFAFF"},
    {u"textSecondary", u"text", u"#FF36345E", u"#FFEBE9FE"},
    {u"textMuted", u"text", u"#9914082F", u"#8CEBE9FE"},
    {u"border", u"border", u"#FFE5E1F4", u"#FF2A2447"},
    {u"onPrimary", u"onColor", u"#FFFFFFFF", u"#FFFFFFFF"},
    {u"onAccent", u"onColor", u"#FFFFFFFF", u"#FF0E0826"},
    {u"success", u"success", u"#FF047857", u"#FF29C467"},
    {u"warning", u"warning", u"#FFB45309", u"#FFF5A524"},
    {u"error", u"error", u"#FFC2362F", u"#FFE35B5B"},
};

// Without a letter spacing the field gets an empty Value rather than 0, as "body" and "caption"
// do.
BrandTextStyle textStyle(int fontSize, int fontWeight, int lineHeight, Value letterSpacing = {})
{
    BrandTextStyle style;
    style.fontSize = fontSize;
    style.fontWeight = fontWeight;
    style.lineHeight = lineHeight;
    style.letterSpacing = std::move(letterSpacing);
    return style;
}

} // namespace

// The uid is stored as given; keeping it unique is up to the caller.
BrandKit ProjectGenerator::defaultBrandKit(const QString& name, const QString& uid)
{
    BrandKit kit;
    kit.uid = uid;
    kit.name = name;
    for (const DefaultColor& color : kDefaultColors)
        kit.colors.push_back(
            BrandColor{QString::fromUtf16(color.token), QString::fromUtf16(color.role),
                       QString::fromUtf16(color.light), QString::fromUtf16(color.dark)});
    BrandKitTypography typography;
    typography.fontFamily = QStringLiteral("Inter");
    typography.styles = {
        {QStringLiteral("h1"), textStyle(36, 700, 44, -0.8)},
        {QStringLiteral("h2"), textStyle(28, 700, 36, -0.5)},
        {QStringLiteral("h3"), textStyle(20, 600, 28, -0.3)},
        {QStringLiteral("body"), textStyle(16, 400, 24)},
        {QStringLiteral("caption"), textStyle(12, 500, 16)},
    };
    kit.typography = std::move(typography);
    return kit;
}

Result<ScaffoldPlan> ProjectGenerator::brandKit(const QString& name, const QString& uid)
{
    BuildConfiguration configuration;
    // The name "Acme" gives the configuration "Acme_brandkit".
    configuration.name = composeConfigName(name, QStringLiteral("brandkit"));
    configuration.target = QStringLiteral("brandkit");
    configuration.kind = QStringLiteral("brandkit");
    ProjectManifest manifest;
    manifest.version = QStringLiteral("1.0.0");
    // Must equal the path of the second file in the plan below, or the new project's entry would
    // name a document that the plan does not create.
    manifest.entry = QStringLiteral("brandkit.json");
    manifest.configurations.push_back(std::move(configuration));

    // Both texts are made before the plan is assembled, so a returned plan holds both files.
    TRY_ASSIGN(manifestText, encodeProjectManifest(manifest));
    TRY_ASSIGN(kitText, encodeJsonDocument(defaultBrandKit(name, uid).toJson()));
    ScaffoldPlan plan;
    plan.files.push_back(
        ScaffoldFile{kProjectManifestFileName.toString(), manifestText, std::nullopt});
    plan.files.push_back(ScaffoldFile{QStringLiteral("brandkit.json"), kitText, std::nullopt});
    return plan;
}

QString ProjectGenerator::composeConfigName(const QString& prefix, const QString& target)
{
    // The parts are joined unchecked: an empty prefix gives a name that starts with the
    // underscore.
    return prefix + u'_' + target;
}

} // namespace quorl
