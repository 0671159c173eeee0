/*
 * Holds the catalogues' construction, their shared empty instances and the theme lookups.
 * Constructors take their containers by value and move them in, and the methods here only read
 * them afterwards. Each empty() hands out one instance, made on its first call, so repeated calls
 * share a pointer.
 */
#include "analyzer/project_catalogues.h"

namespace quorl {

QuorlAssetCatalog::QuorlAssetCatalog(QSet<QString> paths)
    : m_paths(std::move(paths))
{}

std::shared_ptr<const QuorlAssetCatalog> QuorlAssetCatalog::empty()
{
    static const auto none = std::make_shared<const QuorlAssetCatalog>();
    return none;
}

QuorlFontCatalog::QuorlFontCatalog(QSet<QString> families, QHash<QString, QStringList> coverage,
                                   QStringList requiredScripts)
    : m_families(std::move(families))
    , m_coverage(std::move(coverage))
    , m_requiredScripts(std::move(requiredScripts))
{
    // Keeps the first of equal entries, so "latin", "greek", "latin" becomes "latin", "greek".
    m_requiredScripts.removeDuplicates();
}

std::shared_ptr<const QuorlFontCatalog> QuorlFontCatalog::empty()
{
    static const auto none = std::make_shared<const QuorlFontCatalog>();
    return none;
}

QuorlThemeCatalog::QuorlThemeCatalog(QHash<QString, ThemeToken> tokens, QSet<QString> groups,
                                     QStringList strings)
    : m_tokens(std::move(tokens))
    , m_groups(std::move(groups))
    , m_strings(std::move(strings))
{}

std::shared_ptr<const QuorlThemeCatalog> QuorlThemeCatalog::empty()
{
    static const auto none = std::make_shared<const QuorlThemeCatalog>();
    return none;
}

bool QuorlThemeCatalog::isEmpty() const
{
    return m_tokens.isEmpty() && m_groups.isEmpty() && m_strings.isEmpty();
}

bool QuorlThemeCatalog::themePathKnown(const QString& path) const
{
    if (m_tokens.contains(path) || m_groups.contains(path))
        return true;
    // The dot makes the match stop at a whole path segment: "color" is known through "color.text",
    // but not through "colorful.text". This scan runs only after both exact lookups miss.
    const QString prefix = path + u'.';
    for (auto it = m_tokens.keyBegin(); it != m_tokens.keyEnd(); ++it) {
        if (it->startsWith(prefix))
            return true;
    }
    for (const QString& group : m_groups) {
        if (group.startsWith(prefix))
            return true;
    }
    return false;
}

bool QuorlThemeCatalog::sameAs(const QuorlThemeCatalog& other) const
{
    return m_strings == other.m_strings && m_tokens == other.m_tokens;
}

} // namespace quorl
