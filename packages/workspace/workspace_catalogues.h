#pragma once

// WorkspaceCatalogues: the open project's asset, font and theme catalogues, as the analyzer, the
// inspector, the design system and the agents' tools read them.
//
// The asset and font catalogues are read from the disk on a file worker: one rebuild at a time,
// with at most one more queued (a burst of file events costs two rebuilds, not fifty); a rebuild
// that finishes for an earlier project root publishes nothing. The theme catalogue is made from
// the theme controller's current theme, the strings' keys and the leaves of the project's and the
// kit's theme layers. Every snapshot is an immutable object swapped whole: a reader holds either
// the old or the new one. `themeChanged` notifies only when the new theme catalogue is not the
// same as the old one (so the diagnostics sweep runs once per real change); `filesChanged` after
// every published asset and font rebuild.
//
// One per editor window (or `quorl edit`); engine thread only.

#include "async/notifier.h"
#include "async/task.h"
#include "render/theme_controller.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace quorl {

class QuorlAssetCatalog;
class QuorlFontCatalog;
class QuorlThemeCatalog;
class Value;

class WorkspaceCatalogues {
public:
    struct Options {
        // Read on the worker; the analyzer's fillers when not given.
        std::function<QuorlAssetCatalog(const QString& root)> readAssets{};
        std::function<QuorlFontCatalog(const QString& root)> readFonts{};
        // For hosts without a running theme controller (`quorl edit`): the theme catalogue read
        // from the project's files. It runs on the engine thread (the theme is published the way
        // an engine's theme controller publishes it; the files are a few small documents). None:
        // the theme catalogue comes from rebuildTheme only.
        std::function<QuorlThemeCatalog(const QString& root)> readTheme{};
        // The engine's file worker when null.
        QThreadPool* worker = nullptr;
    };

    WorkspaceCatalogues();
    explicit WorkspaceCatalogues(Options options);
    ~WorkspaceCatalogues();
    WorkspaceCatalogues(const WorkspaceCatalogues&) = delete;
    WorkspaceCatalogues& operator=(const WorkspaceCatalogues&) = delete;

    // ---- Snapshots (never null; the empty catalogue stands for "nothing known")
    [[nodiscard]] std::shared_ptr<const QuorlAssetCatalog> assetCatalog() const;
    [[nodiscard]] std::shared_ptr<const QuorlFontCatalog> fontCatalog() const;
    [[nodiscard]] std::shared_ptr<const QuorlThemeCatalog> themeCatalog() const;

    ChangeNotifier themeChanged;
    ChangeNotifier filesChanged;

    // ---- The project
    [[nodiscard]] const std::optional<QString>& projectRoot() const { return m_root; }
    // Another project (or none): the snapshots start empty and the asset and font catalogues
    // are rebuilt; the theme layers are forgotten until they are set again.
    void setProjectRoot(std::optional<QString> root);
    // Rebuilds the asset and font catalogues of the current root on the worker.
    void rebuildFiles();
    // Rebuilds the theme catalogue from the project's files now (Options::readTheme); nothing
    // without a reader.
    void rebuildThemeFromFiles();
    // Whether a rebuild runs or waits (for tests and benchmarks).
    [[nodiscard]] bool filesBusy() const { return m_running || m_queued; }
    // How many asset and font rebuilds ran to their end.
    [[nodiscard]] int fileRebuilds() const { return m_fileRebuilds; }

    // ---- The theme
    // The leaves of the project layer and of the kit layer of the mode in force, read from the
    // layer files now (small files).
    void setThemeLayers(const QuorlThemeLayers& layers, const QString& mode);
    // Rebuilds the theme catalogue of the theme value (a nested map) and the strings' keys.
    void rebuildTheme(const Value& theme, const QStringList& strings);

private:
    [[nodiscard]] Task<> runFiles();
    void publishTheme(std::shared_ptr<const QuorlThemeCatalog> catalog);

    Options m_options;
    std::optional<QString> m_root;
    std::shared_ptr<const QuorlAssetCatalog> m_assets;
    std::shared_ptr<const QuorlFontCatalog> m_fonts;
    std::shared_ptr<const QuorlThemeCatalog> m_theme;
    struct LayerLeaves {
        QString path;
        QSet<QString> leaves;
    };
    void readLayerLeaves(LayerLeaves& layer, const std::optional<QString>& path);

    LayerLeaves m_projectLayer;
    LayerLeaves m_kitLayer;
    bool m_running = false;
    bool m_queued = false;
    int m_fileRebuilds = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The string keys of a strings map whose values are not callable (host objects), as text.
[[nodiscard]] QStringList stringKeysOf(const Value& strings);

} // namespace quorl
