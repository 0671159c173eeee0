/*
 * Reads a project's theme catalogue over the light base theme, and wraps that reading in a
 * function that remembers its last result.
 */
#include "project_theme_catalog.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "base/value.h"
#include "base/value_map.h"
#include "page_theme.h"

namespace quorl {

std::shared_ptr<const QuorlThemeCatalog>
readProjectThemeCatalog(const std::optional<QString>& projectRoot)
{
    if (!projectRoot || projectRoot->isEmpty())
        return QuorlThemeCatalog::empty();
    const Value baseTheme = pageThemeDocuments(std::nullopt).value(Value(u"light"_qs));
    return std::make_shared<const QuorlThemeCatalog>(
        projectThemeCatalogOf(*projectRoot, baseTheme, publishedTheme));
}

std::function<std::shared_ptr<const QuorlThemeCatalog>()>
projectThemeCatalogSource(std::function<QString()> projectRoot)
{
    struct Cache {
        QString root;
        std::shared_ptr<const QuorlThemeCatalog> catalog;
    };
    // Shared, so copies of the returned function use one cache. It holds one project: going from A
    // to B and back reads A again.
    auto cache = std::make_shared<Cache>();
    return [cache, projectRoot = std::move(projectRoot)] {
        const QString root = projectRoot ? projectRoot() : QString();
        // The null test makes the first call read even when the root is empty and so equals the
        // cache's initial root. Later changes to the files of the same root are not seen.
        if (!cache->catalog || cache->root != root) {
            cache->root = root;
            cache->catalog =
                readProjectThemeCatalog(root.isEmpty() ? std::nullopt : std::optional(root));
        }
        return cache->catalog;
    };
}

} // namespace quorl
