#pragma once

// The open project as one editor window sees it: the element vocabulary in force for it, its
// asset, font and theme catalogues, where its theme comes from, and the window's project theme
// and strings controllers (the renderer's global ones; the editor interface keeps its own
// private ambient). It follows project changes: a new vocabulary is loaded, the theme sources
// are read again, and the project service's ambient and asset changes rebuild what depends on
// them (an ambient change also registers the project's fonts and icon fonts again and raises
// the window's ambient revision by one).
//
// Owned by the editor plug-in, one per window; engine thread only.

#include "async/notifier.h"
#include "async/subscription.h"
#include "base/value.h"
#include "base/value_map.h"
#include "render/theme_controller.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class BuilderRegistry;
class DesignSystemController;
class ProjectBuilderRegistry;
class ProjectService;
class QuorlAssetCatalog;
class QuorlDataLoaderInterface;
class QuorlFontCatalog;
class QuorlStorageInterface;
class QuorlStringsController;
class QuorlThemeCatalog;
class WorkspaceCatalogues;

class WindowWorkspace {
public:
    struct Hooks {
        std::function<std::optional<QString>()> projectRoot;
        // The name of the configuration selected in the project service; empty for none.
        std::function<QString()> selectedConfiguration;
        // The built-in element vocabulary; null until it has loaded.
        std::function<std::shared_ptr<const BuilderRegistry>()> builtinRegistry;
        // The renderer's project data loader and default storage, read when used.
        std::function<std::shared_ptr<QuorlDataLoaderInterface>()> dataLoader;
        std::function<std::shared_ptr<QuorlStorageInterface>()> storage;
        // The project's string files by locale, as the window found them last.
        std::function<std::vector<std::pair<QString, QString>>()> localeSources;
        // Finds the project's string files again (and then calls applyLocaleSources).
        std::function<void()> refreshLocaleSources;
        ValueNotifier<int>* ambientRevision = nullptr;
    };

    explicit WindowWorkspace(Hooks hooks);
    ~WindowWorkspace();
    WindowWorkspace(const WindowWorkspace&) = delete;
    WindowWorkspace& operator=(const WindowWorkspace&) = delete;

    // Notifies when the theme, font or asset catalogue or the vocabulary changed.
    ChangeNotifier projectFacts;

    // ---- What the window's services read
    [[nodiscard]] ProjectBuilderRegistry& registry() { return *m_registry; }
    [[nodiscard]] WorkspaceCatalogues& catalogues() { return *m_catalogues; }
    // The project's registry, or the built-in one while it publishes none.
    [[nodiscard]] std::shared_ptr<const BuilderRegistry> effectiveRegistry() const;
    [[nodiscard]] std::shared_ptr<const QuorlThemeCatalog> themeCatalogSnapshot() const;
    [[nodiscard]] std::shared_ptr<const QuorlFontCatalog> fontCatalogSnapshot() const;
    [[nodiscard]] std::shared_ptr<const QuorlAssetCatalog> assetCatalogSnapshot() const;
    // The theme layers of the open project by mode (empty without one).
    [[nodiscard]] const QuorlThemeLayers& themeSources() const { return m_themeSources; }
    [[nodiscard]] const std::shared_ptr<QuorlThemeController>& themeController() const
    {
        return m_theme;
    }
    [[nodiscard]] const std::shared_ptr<QuorlStringsController>& stringsController() const
    {
        return m_strings;
    }
    // "light" and "dark", each a theme document of the editor's own palette.
    [[nodiscard]] static ValueMap baseThemeDocuments();

    // ---- Set-up
    // Once per window: the project theme controller (selection "system", storage key
    // "quorlThemeSelection") and strings controller; both rebuild the theme catalogue on every
    // change. Later calls only refresh the theme and locale sources.
    void ensureControllers();
    // Reads where the project's theme comes from, hands it to the theme controller, rebuilds
    // the catalogues and registers the project's fonts and icon fonts.
    void refreshThemeSources();
    // Gives the strings controller the string files found last.
    void applyLocaleSources();
    // Follows a new project (or none): its vocabulary, its theme sources, and the service's
    // ambient and asset changes.
    void projectChanged(ProjectService& service);
    // The design system screen's functions over this workspace.
    void wireDesignSystem(DesignSystemController& controller);

    // ---- What the agents' tools read
    // Each name to "project", "kit" or "base" for the theme's effective mode; none without a
    // project layer.
    [[nodiscard]] std::optional<QHash<QString, QString>>
    tokenProvenance(const QString& mode, const QStringList& names) const;
    // {"theme": {"mode", "modes", "tokens", "provenance"?} or null, "strings": {"locale",
    // "locales", "keys"} or null}.
    [[nodiscard]] Value tokens() const;

private:
    void rebuildThemeCatalog();
    void registerProjectFonts();

    Hooks m_hooks;
    std::unique_ptr<ProjectBuilderRegistry> m_registry;
    std::unique_ptr<WorkspaceCatalogues> m_catalogues;
    std::shared_ptr<QuorlThemeController> m_theme;
    std::shared_ptr<QuorlStringsController> m_strings;
    QuorlThemeLayers m_themeSources;
    Subscription m_themeChanged;
    Subscription m_filesChanged;
    Subscription m_registryChanged;
    Subscription m_ambientChanges;
    Subscription m_assetChanges;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
