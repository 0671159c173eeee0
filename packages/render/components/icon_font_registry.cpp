/*
 * Keeps the current engine's icon fonts by name and turns an icon name into ligature text.
 * ligature finds the font's spec, rewrites the name in snake case and, for a styled font, adds a
 * style unless the name ends in one. The constructor puts in the two built-in fonts, and
 * "material" also serves as the fallback for names that are absent or not registered.
 */
#include "render/components/icon_font_registry.h"

#include "engine/engine_context.h"

#include <algorithm>

namespace quorl {

namespace {

const QString kMaterialName = QStringLiteral("material");

// The style suffixes a styled font's names may already carry.
bool isStyleSuffix(QStringView part)
{
    return part == u"baseline" || part == u"outlined" || part == u"rounded" || part == u"sharp";
}

} // namespace

IconFontRegistry& IconFontRegistry::instance()
{
    return EngineContext::require().slot<IconFontRegistry>();
}

IconFontRegistry::IconFontRegistry()
{
    registerFont(kMaterialName, {.family = QStringLiteral("Material Icons"), .styled = true});
    registerFont(QStringLiteral("cupertino"),
                 {.family = QStringLiteral("Cupertino Icons"), .styled = false});
}

// The reference points into the vector, so registering a further new name may invalidate it.
// Replacing in place keeps the order families() reports.
const IconFontSpec& IconFontRegistry::registerFont(const QString& name, IconFontSpec spec)
{
    for (auto& [existing, entry] : m_fonts) {
        if (existing == name) {
            entry = std::move(spec);
            return entry;
        }
    }
    m_fonts.emplace_back(name, std::move(spec));
    return m_fonts.back().second;
}

std::optional<IconFontSpec> IconFontRegistry::specFor(const std::optional<QString>& name) const
{
    // Only an absent name means "material" here; an unknown one gives nothing, and ligature
    // supplies the fallback itself.
    const QString& wanted = name ? *name : kMaterialName;
    for (const auto& [existing, spec] : m_fonts) {
        if (existing == wanted)
            return spec;
    }
    return std::nullopt;
}

IconFontSpec IconFontRegistry::defaultSpec() const
{
    return specFor(kMaterialName).value_or(IconFontSpec{});
}

QStringList IconFontRegistry::families() const
{
    QStringList families;
    for (const auto& [name, spec] : m_fonts) {
        if (!families.contains(spec.family))
            families << spec.family;
    }
    return families;
}

QString IconFontRegistry::ligature(const QString& name, const std::optional<QString>& family,
                                   const std::optional<QString>& style) const
{
    const IconFontSpec spec = specFor(family).value_or(defaultSpec());
    const QString snake = snakeName(name);
    if (!spec.styled)
        return snake;
    // A name that already ends in a style (home_outlined, or homeOutlined) keeps it.
    const qsizetype lastUnderscore = snake.lastIndexOf(u'_');
    // Above 0, because "Sharp" becomes "_sharp": there the style word is the whole name, and with
    // the default style the result is "_sharp_baseline".
    if (lastUnderscore > 0 && isStyleSuffix(QStringView(snake).mid(lastUnderscore + 1)))
        return snake;
    const QString chosen = style && !style->isEmpty() ? *style : spec.defaultStyle;
    return snake + u'_' + chosen;
}

QString IconFontRegistry::snakeName(const QString& name)
{
    QString snake;
    // Room for four capitals; more only cost a reallocation. Each capital is split off, so
    // "HTTPGet" gives "_h_t_t_p_get".
    snake.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c >= u'A' && c <= u'Z') {
            snake += u'_';
            snake += c.toLower();
        } else {
            snake += c;
        }
    }
    return snake;
}

} // namespace quorl
