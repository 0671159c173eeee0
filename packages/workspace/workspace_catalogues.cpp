#include "workspace/workspace_catalogues.h"

#include "workspace/theme_sources.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "async/file_tasks.h"
#include "async/worker.h"
#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"

#include <utility>

namespace quorl {

WorkspaceCatalogues::WorkspaceCatalogues()
    : WorkspaceCatalogues(Options{})
{}

WorkspaceCatalogues::WorkspaceCatalogues(Options options)
    : m_options(std::move(options))
    , m_assets(QuorlAssetCatalog::empty())
    , m_fonts(QuorlFontCatalog::empty())
    , m_theme(QuorlThemeCatalog::empty())
{
    if (!m_options.readAssets)
        m_options.readAssets = [](const QString& root) { return assetCatalogOf(root); };
    if (!m_options.readFonts)
        m_options.readFonts = [](const QString& root) { return fontCatalogOf(root); };
}

WorkspaceCatalogues::~WorkspaceCatalogues()
{
    *m_alive = false;
}

std::shared_ptr<const QuorlAssetCatalog> WorkspaceCatalogues::assetCatalog() const
{
    return m_assets;
}

std::shared_ptr<const QuorlFontCatalog> WorkspaceCatalogues::fontCatalog() const
{
    return m_fonts;
}

std::shared_ptr<const QuorlThemeCatalog> WorkspaceCatalogues::themeCatalog() const
{
    return m_theme;
}

void WorkspaceCatalogues::setProjectRoot(std::optional<QString> root)
{
    if (root && root->isEmpty())
        root.reset();
    if (root == m_root)
        return;
    m_root = std::move(root);
    // One project's catalogues never describe another's files.
    m_assets = QuorlAssetCatalog::empty();
    m_fonts = QuorlFontCatalog::empty();
    m_projectLeaves.clear();
    m_kitLeaves.clear();
    const bool themeWasKnown = !m_theme->isEmpty();
    m_theme = QuorlThemeCatalog::empty();
    if (themeWasKnown)
        themeChanged.notifyListeners();
    filesChanged.notifyListeners();
    rebuildFiles();
    rebuildThemeFromFiles();
}

void WorkspaceCatalogues::rebuildFiles()
{
    if (m_running) {
        m_queued = true;
        return;
    }
    if (!m_root)
        return;
    (void)runFiles();
}

Task<> WorkspaceCatalogues::runFiles()
{
    m_running = true;
    const std::shared_ptr<bool> alive = m_alive;
    const QString root = *m_root;
    QThreadPool& pool = m_options.worker ? *m_options.worker : fileWorker();
    auto reading = runOnWorker(
        pool, [root, readAssets = m_options.readAssets, readFonts = m_options.readFonts] {
            return std::make_pair(std::make_shared<const QuorlAssetCatalog>(readAssets(root)),
                                  std::make_shared<const QuorlFontCatalog>(readFonts(root)));
        });
    auto read = co_await std::move(reading);
    if (!*alive)
        co_return;
    m_running = false;
    ++m_fileRebuilds;
    // A rebuild for the project before is dropped; the one for the new root is queued.
    if (m_root == root) {
        m_assets = std::move(read.first);
        m_fonts = std::move(read.second);
        filesChanged.notifyListeners();
    }
    if (std::exchange(m_queued, false))
        rebuildFiles();
}

void WorkspaceCatalogues::rebuildThemeFromFiles()
{
    if (!m_options.readTheme || !m_root)
        return;
    publishTheme(std::make_shared<const QuorlThemeCatalog>(m_options.readTheme(*m_root)));
}

void WorkspaceCatalogues::setThemeLayers(const QuorlThemeLayers& layers, const QString& mode)
{
    m_projectLeaves.clear();
    m_kitLeaves.clear();
    if (!m_root)
        return;
    const ThemeLayerPaths paths = themeLayerPaths(layers, mode);
    if (paths.project)
        m_projectLeaves = themeLayerFileLeaves(*m_root, *paths.project);
    if (paths.kit)
        m_kitLeaves = themeLayerFileLeaves(*m_root, *paths.kit);
}

void WorkspaceCatalogues::rebuildTheme(const Value& theme, const QStringList& strings)
{
    publishTheme(std::make_shared<const QuorlThemeCatalog>(
        themeCatalogOf(theme, m_projectLeaves, m_kitLeaves, strings)));
}

void WorkspaceCatalogues::publishTheme(std::shared_ptr<const QuorlThemeCatalog> catalog)
{
    if (catalog->sameAs(*m_theme))
        return;
    m_theme = std::move(catalog);
    themeChanged.notifyListeners();
}

QStringList stringKeysOf(const Value& strings)
{
    QStringList keys;
    if (!strings.isMap())
        return keys;
    for (const auto& [key, value] : *strings.toMap()) {
        if (!value.isHost())
            keys << (key.isString() ? key.toString() : valueToText(key));
    }
    return keys;
}

} // namespace quorl
