/*
 * Holds the current asset, font and theme snapshots of one project root and replaces them as they
 * are read anew. File rebuilds go from rebuildFiles to the coroutine runFiles, which reads on a
 * worker and publishes once it resumes; m_running and m_queued merge requests that arrive
 * meanwhile. Theme rebuilds, from files or from a theme value, end in publishTheme. rebuildTheme
 * uses the leaves that setThemeLayers stored, so new layers have to be set first.
 */
#include "workspace/workspace_catalogues.h"

#include "workspace/theme_sources.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "async/file_tasks.h"
#include "async/worker.h"
#include "base/value.h"
#include "base/value_map.h"
#include "base/value_text.h"

#include <QFileInfo>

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
    // Filled in here so that runFiles can call both readers unchecked; readTheme may stay empty
    // and is tested before use.
    if (!m_options.readAssets)
        m_options.readAssets = [](const QString& root) { return assetCatalogOf(root); };
    if (!m_options.readFonts)
        m_options.readFonts = [](const QString& root) { return fontCatalogOf(root); };
}

// runFiles may resume after this object is gone; it shares the flag and stops when it reads false.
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
    // An empty path means no project, so it compares equal to an unset root below.
    if (root && root->isEmpty())
        root.reset();
    if (root == m_root)
        return;
    m_root = std::move(root);
    // One project's catalogues never describe another's files.
    m_assets = QuorlAssetCatalog::empty();
    m_fonts = QuorlFontCatalog::empty();
    m_projectLayer = {};
    m_kitLayer = {};
    // Listeners are told only after all snapshots and layers are reset, so none sees the new root
    // with the old project's catalogues.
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
    // A request during a run is remembered, not dropped, because the run may already have read
    // past the changed file. Five such calls set the same flag and cost one more run.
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
    // m_root may change during the wait; this copy tells afterwards which project the result
    // belongs to.
    const QString root = *m_root;
    QThreadPool& pool = m_options.worker ? *m_options.worker : fileWorker();
    // The readers are captured by copy, without `this`, so the worker never touches the object.
    auto reading = runOnWorker(
        pool, [root, readAssets = m_options.readAssets, readFonts = m_options.readFonts] {
            return std::make_pair(std::make_shared<const QuorlAssetCatalog>(readAssets(root)),
                                  std::make_shared<const QuorlFontCatalog>(readFonts(root)));
        });
    auto read = co_await std::move(reading);
    // Must come before any use of a member, since the object may have been destroyed during the
    // wait.
    if (!*alive)
        co_return;
    m_running = false;
    ++m_fileRebuilds;
    // A rebuild for the project before is dropped; the one for the new root is queued.
    if (m_root == root) {
        // An existing project that lists no file went over the listing's budget: the files
        // known before stay rather than every path turning unknown.
        if (read.first->isEmpty() && !m_assets->isEmpty() && QFileInfo(root).isDir())
            qWarning("[workspace] %s holds more than %d files; its asset catalogue is kept",
                     qPrintable(root), kMaxCatalogueFiles);
        else
            m_assets = std::move(read.first);
        m_fonts = std::move(read.second);
        filesChanged.notifyListeners();
    }
    // m_running has to be false by now, or rebuildFiles would just set the flag again and start
    // nothing.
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
    const ThemeLayerPaths paths = themeLayerPaths(layers, mode);
    readLayerLeaves(m_projectLayer, paths.project);
    readLayerLeaves(m_kitLayer, paths.kit);
}

void WorkspaceCatalogues::readLayerLeaves(LayerLeaves& layer, const std::optional<QString>& path)
{
    if (!m_root || !path) {
        layer = {};
        return;
    }
    // A layer being written (not JSON for a moment) keeps the leaves it had.
    const MapRef read = readThemeLayerFile(*m_root, *path);
    // The old leaves stay only for the same path while its file still exists; a deleted file or a
    // different path without a readable object ends up with no leaves.
    if (!read && layer.path == *path && QFileInfo(*m_root + u'/' + *path).isFile())
        return;
    layer.path = *path;
    layer.leaves = read ? themeLayerLeaves(Value(read)) : QSet<QString>();
}

void WorkspaceCatalogues::rebuildTheme(const Value& theme, const QStringList& strings)
{
    publishTheme(std::make_shared<const QuorlThemeCatalog>(
        themeCatalogOf(theme, m_projectLayer.leaves, m_kitLayer.leaves, strings)));
}

void WorkspaceCatalogues::publishTheme(std::shared_ptr<const QuorlThemeCatalog> catalog)
{
    // An equal catalogue is discarded, so readers keep sharing the present snapshot.
    if (catalog->sameAs(*m_theme))
        return;
    m_theme = std::move(catalog);
    themeChanged.notifyListeners();
}

QStringList stringKeysOf(const Value& strings)
{
    QStringList keys;
    // Anything but a map gives an empty list.
    if (!strings.isMap())
        return keys;
    for (const auto& [key, value] : *strings.toMap()) {
        if (!value.isHost())
            keys << (key.isString() ? key.toString() : valueToText(key));
    }
    return keys;
}

} // namespace quorl
