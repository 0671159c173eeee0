/*
 * Builds the design catalogue from a project's files in two independent halves, theme and strings,
 * which designCatalog() joins. Each half lists the modes or locales it finds, picks one with
 * preferred() and describes that one in detail. Nothing is kept between calls.
 */
#include "project_design_catalog.h"

#include "page_theme.h"

#include "base/value_map.h"
#include "mcp_tools/project_files.h"
#include "mcp_tools/strings_catalog.h"
#include "workspace/design_catalog.h"
#include "workspace/theme_sources.h"

namespace quorl {

namespace {

// The first name stands in when `wanted` is absent: "dark, sepia" with "light" wanted gives
// "dark". An empty list gives an empty string.
QString preferred(const QStringList& names, const QString& wanted)
{
    return names.contains(wanted) ? wanted : names.value(0);
}

Value themeEntry(const QString& root)
{
    const ValueMap documents = pageThemeDocumentsOf(root, std::nullopt, [](const QString&) {});
    QStringList modes;
    for (const auto& [mode, document] : documents)
        modes.append(mode.isString() ? mode.toString() : QString());
    if (modes.isEmpty())
        return Value();
    const QString mode = preferred(modes, u"light"_qs);
    const QuorlThemeLayers layers = projectThemeSourcesOf(root).layers;
    // The callback refers to locals of this function, so it is valid only during this call.
    return themeCatalogEntry(publishedTheme(documents.value(Value(mode))), mode, modes,
                             [&](const QStringList& names) {
                                 return tokenProvenance(root, layers, mode, names);
                             });
}

Value stringsEntry(const QString& root)
{
    const std::vector<StringsCatalog> catalogs = loadStringsCatalogs(ProjectFiles(root, nullptr));
    QStringList locales;
    for (const StringsCatalog& catalog : catalogs)
        locales.append(catalog.locale);
    if (locales.isEmpty())
        return Value();
    const QString locale = preferred(locales, u"en"_qs);
    QStringList keys;
    // The locales were gathered from these same catalogues, so one matches; the first match
    // supplies the keys.
    for (const StringsCatalog& catalog : catalogs) {
        if (catalog.locale != locale)
            continue;
        for (const auto& [key, text] : catalog.entries)
            keys.append(key);
        break;
    }
    return stringsCatalogEntry(locale, locales, keys);
}

} // namespace

Value projectDesignCatalog(const QString& projectRoot)
{
    return designCatalog(themeEntry(projectRoot), stringsEntry(projectRoot));
}

} // namespace quorl
