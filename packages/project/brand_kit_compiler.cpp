/*
 * Builds the theme documents as nested values, section by section. Brightness and colours are the
 * only parts that depend on the mode; typography, sizes, shadows and breakpoints come out the same
 * for light and dark. Empty sections are left out, except the colours, which are written even when
 * no token has a value. The kit is only read, and each call fills fresh maps.
 */
#include "project/brand_kit_compiler.h"

#include "project/brand_identifier.h"
#include "project/brand_kit.h"
#include "project/json_fields.h"

namespace quorl {

namespace {

using json_fields::copiedObjectValue;
using json_fields::objectValue;

ValueMap compileColors(const BrandKit& kit, bool dark)
{
    ValueMap colors;
    for (const BrandColor& color : kit.colors) {
        if (color.token.isEmpty())
            continue;
        // The other mode's value steps in only when the preferred one is absent. A preferred value
        // that is present but empty still counts as chosen, so that entry is skipped without a
        // fallback.
        const std::optional<QString>& preferred = dark ? color.dark : color.light;
        const std::optional<QString>& fallback = dark ? color.light : color.dark;
        const std::optional<QString>& value = preferred ? preferred : fallback;
        // A later colour of the same token replaces the earlier value.
        if (value && !value->isEmpty())
            colors.insert(color.token, *value);
    }
    return colors;
}

Value styleDocument(const BrandTextStyle& style)
{
    ValueMap document;
    // The font size is written whatever it holds, while the other fields appear only when the
    // style sets them.
    document.insert(QStringLiteral("fontSize"), style.fontSize);
    if (style.fontWeight)
        document.insert(QStringLiteral("fontWeight"), *style.fontWeight);
    if (!style.letterSpacing.isNull())
        document.insert(QStringLiteral("letterSpacing"), style.letterSpacing);
    // A line height of 24 with a font size of 16 gives a height of 1.5. The check for a size above
    // 0 keeps the division from running on zero, and without two numbers no height is written.
    if (style.lineHeight.isNumber() && style.fontSize.isNumber() && style.fontSize.toNumber() > 0)
        document.insert(QStringLiteral("height"),
                        style.lineHeight.toNumber() / style.fontSize.toNumber());
    if (style.fontFamily)
        document.insert(QStringLiteral("fontFamily"), *style.fontFamily);
    if (style.color)
        document.insert(QStringLiteral("color"), *style.color);
    return objectValue(std::move(document));
}

} // namespace

NamedEntries<Value> BrandKitCompiler::compileTheme(const BrandKit& kit)
{
    NamedEntries<Value> documents;
    for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")})
        documents.emplace_back(mode, compileMode(kit, mode));
    return documents;
}

Value BrandKitCompiler::compileMode(const BrandKit& kit, const QString& mode)
{
    ValueMap document;
    document.insert(QStringLiteral("brightness"), mode);
    document.insert(QStringLiteral("colors"), objectValue(compileColors(kit, mode == u"dark")));

    if (kit.typography) {
        ValueMap typography;
        if (kit.typography->fontFamily)
            typography.insert(QStringLiteral("fontFamily"), *kit.typography->fontFamily);
        if (kit.typography->fontFamilyMono)
            typography.insert(QStringLiteral("fontFamilyMono"), *kit.typography->fontFamilyMono);
        if (!typography.empty())
            document.insert(QStringLiteral("typography"), objectValue(std::move(typography)));

        // These keys must match the ones the macro compiler puts into its $theme.textStyle
        // references, so both go through underBrandIdentifiers; changing one side alone would
        // leave macros pointing at missing entries.
        ValueMap styles;
        for (const auto& [identifier, style] : underBrandIdentifiers(kit.typography->styles))
            styles.insert(identifier, styleDocument(style));
        if (!styles.empty())
            document.insert(QStringLiteral("textStyle"), objectValue(std::move(styles)));
    }

    if (!kit.spacing.empty())
        document.insert(QStringLiteral("spacing"), copiedObjectValue(kit.spacing));
    if (!kit.radii.empty())
        document.insert(QStringLiteral("radii"), copiedObjectValue(kit.radii));
    // Emptiness is tested on the renamed list, not on the kit's own, so the section depends on
    // what will really be written.
    const NamedEntries<BrandShadowSpec> shadows = underBrandIdentifiers(kit.shadows);
    if (!shadows.empty()) {
        ValueMap written;
        for (const auto& [identifier, shadow] : shadows)
            written.insert(identifier, shadow.toJson());
        document.insert(QStringLiteral("shadows"), objectValue(std::move(written)));
    }
    if (!kit.breakpoints.empty())
        document.insert(QStringLiteral("breakpoints"), copiedObjectValue(kit.breakpoints));
    if (!kit.responsive.empty())
        document.insert(QStringLiteral("responsive"), copiedObjectValue(kit.responsive));
    return objectValue(std::move(document));
}

} // namespace quorl
