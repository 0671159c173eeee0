/*
 * Ties the project's element registry, file and theme catalogues, and the theme and strings
 * controllers to one window. What it needs from the window it asks through hooks at the time of
 * use, and a missing hook counts as no value. Project and ambient changes lead to
 * refreshThemeSources(), which reads the layers, hands them to the theme controller and rebuilds
 * the theme catalogue; changes in the controllers rebuild that catalogue as well. Catalogue and
 * registry changes come together in projectFacts. Callbacks that may outlast the window share the
 * m_alive flag and check it before they touch any member.
 */
#include "editor/window_workspace.h"

#include "analyzer/project_catalogues.h"
#include "base/value_text.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/design_system_controller.h"
#include "editor_core/project_service.h"
#include "project/build_configuration.h"
#include "render/components/font_registrar.h"
#include "render/data/strings_controller.h"
#include "workspace/design_catalog.h"
#include "workspace/design_system_source.h"
#include "workspace/project_builder_registry.h"
#include "workspace/theme_sources.h"
#include "workspace/workspace_catalogues.h"

#include "element_parser/expressions/listenable.h"
#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

// The registry is built from m_hooks, not from the parameter, which has been moved from by then.
// This relies on m_hooks being declared before m_registry.
WindowWorkspace::WindowWorkspace(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_registry(std::make_unique<ProjectBuilderRegistry>(m_hooks.builtinRegistry))
    , m_catalogues(std::make_unique<WorkspaceCatalogues>())
{
    const auto relay = [this] { projectFacts.notifyListeners(); };
    m_themeChanged = m_catalogues->themeChanged.addListener(relay);
    m_filesChanged = m_catalogues->filesChanged.addListener(relay);
    m_registryChanged = m_registry->registry().addListener(relay);
}

// The flag falls first, so a callback that runs during or after the teardown finds it false and
// returns. The listeners on the theme and strings variables hold no subscription here and depend
// on the flag alone.
WindowWorkspace::~WindowWorkspace()
{
    *m_alive = false;
    m_ambientChanges.cancel();
    m_assetChanges.cancel();
    m_themeChanged.cancel();
    m_filesChanged.cancel();
    m_registryChanged.cancel();
    // The controllers are shared and handed out by the accessors, so letting go of the pointer
    // might not end them; they are disposed explicitly.
    if (m_theme)
        m_theme->dispose();
    if (m_strings)
        m_strings->dispose();
}

std::shared_ptr<const BuilderRegistry> WindowWorkspace::effectiveRegistry() const
{
    // The qualified name calls the free function; without it the member would hide that function.
    return quorl::effectiveRegistry(m_registry.get(),
                                    m_hooks.builtinRegistry ? m_hooks.builtinRegistry() : nullptr);
}

std::shared_ptr<const QuorlThemeCatalog> WindowWorkspace::themeCatalogSnapshot() const
{
    return m_catalogues->themeCatalog();
}

std::shared_ptr<const QuorlFontCatalog> WindowWorkspace::fontCatalogSnapshot() const
{
    return m_catalogues->fontCatalog();
}

std::shared_ptr<const QuorlAssetCatalog> WindowWorkspace::assetCatalogSnapshot() const
{
    return m_catalogues->assetCatalog();
}

ValueMap WindowWorkspace::baseThemeDocuments()
{
    ValueMap documents;
    documents.insert(Value(u"light"_qs), QuorlEditorTheme::light().toThemeDocument());
    documents.insert(Value(u"dark"_qs), QuorlEditorTheme::dark().toThemeDocument());
    return documents;
}

// ---- Set-up

void WindowWorkspace::ensureControllers()
{
    const std::shared_ptr<QuorlDataLoaderInterface> loader =
        m_hooks.dataLoader ? m_hooks.dataLoader() : nullptr;
    const std::shared_ptr<QuorlStorageInterface> storage =
        m_hooks.storage ? m_hooks.storage() : nullptr;
    // The callbacks copy the shared pointer, so the flag can still be read once the workspace is
    // gone.
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_theme) {
        // Starts with the layers held so far; the refresh below replaces them with freshly read
        // ones.
        m_theme = QuorlThemeController::create(u"system"_qs, loader, baseThemeDocuments(),
                                               {.scope = nullptr,
                                                .sourceLayers = m_themeSources,
                                                .storage = storage,
                                                .storageKey = u"quorlThemeSelection"_qs});
        m_theme->variable()->addListener(makeQuorlListener([this, alive] {
            if (*alive)
                rebuildThemeCatalog();
        }));
    }
    // Runs on every call. On the first one the strings controller does not exist yet, so this
    // rebuild of the theme catalogue has no string keys.
    refreshThemeSources();
    if (!m_strings) {
        m_strings = QuorlStringsController::create(
            u"system"_qs, loader,
            {.scope = nullptr,
             .sources = m_hooks.localeSources ? m_hooks.localeSources() : QuorlStringSources{},
             .storage = storage});
        // String keys are part of the theme catalogue.
        m_strings->variable()->addListener(makeQuorlListener([this, alive] {
            if (*alive)
                rebuildThemeCatalog();
        }));
    }
    // Comes after the strings controller is created, because applyLocaleSources() does nothing
    // without one.
    if (m_hooks.refreshLocaleSources)
        m_hooks.refreshLocaleSources();
}

void WindowWorkspace::refreshThemeSources()
{
    const std::optional<QString> root = m_hooks.projectRoot ? m_hooks.projectRoot() : std::nullopt;
    // Another project starts its own rebuild; the same one rebuilds its files (the font
    // manifest may have changed).
    if (root == m_catalogues->projectRoot())
        m_catalogues->rebuildFiles();
    else
        m_catalogues->setProjectRoot(root);
    const QString selected =
        m_hooks.selectedConfiguration ? m_hooks.selectedConfiguration() : QString();
    // Without a project the layers become empty, which also clears those of the project before.
    m_themeSources = root ? projectThemeSourcesOf(*root, selected).layers : QuorlThemeLayers{};
    // The controller gets the layers before the rebuild, since rebuildThemeCatalog() reads the
    // mode and the values from it. The rebuild is called directly because it must also happen
    // while there is no controller.
    if (m_theme)
        m_theme->setSourceLayers(m_themeSources);
    rebuildThemeCatalog();
    registerProjectFonts();
}

void WindowWorkspace::applyLocaleSources()
{
    if (m_strings && m_hooks.localeSources)
        m_strings->setSources(m_hooks.localeSources());
}

void WindowWorkspace::projectChanged(ProjectService& service)
{
    // The registry and the theme sources are both given the root as it is now, so the projectRoot
    // hook must already return the new project when this is called.
    const std::optional<QString> root = m_hooks.projectRoot ? m_hooks.projectRoot() : std::nullopt;
    (void)m_registry->load(root);
    refreshThemeSources();
    const std::shared_ptr<bool> alive = m_alive;
    // The earlier subscription is cancelled before the new one is made, so changes from a
    // previously followed service no longer reach this window.
    m_ambientChanges.cancel();
    m_ambientChanges = service.ambientChanges().listen([this, alive](const AmbientChange&) {
        if (!*alive)
            return;
        // The revision is raised last, after both refreshes have been called: a value of 4 becomes
        // 5 once the theme sources have been read again, so whoever watches it finds the new
        // layers.
        if (m_hooks.refreshLocaleSources)
            m_hooks.refreshLocaleSources();
        refreshThemeSources();
        if (m_hooks.ambientRevision)
            m_hooks.ambientRevision->setValue(m_hooks.ambientRevision->value() + 1);
    });
    m_assetChanges.cancel();
    m_assetChanges = service.assetChanges().listen([this, alive](const QStringList&) {
        // An asset change rebuilds the file catalogues only; the theme layers and the ambient
        // revision stay as they are.
        if (*alive)
            m_catalogues->rebuildFiles();
    });
}

void WindowWorkspace::wireDesignSystem(DesignSystemController& controller)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The controller may keep these functions longer than the workspace lives. Each one that reads
    // the workspace checks the flag first and otherwise returns an empty result or does nothing.
    quorl::wireDesignSystem(
        controller,
        {.projectRoot = [this, alive]() -> std::optional<QString> {
             if (!*alive || !m_hooks.projectRoot)
                 return std::nullopt;
             return m_hooks.projectRoot();
         },
         .layers = [this, alive] { return *alive ? m_themeSources : QuorlThemeLayers{}; },
         .baseDocuments = [] { return baseThemeDocuments(); },
         .themeController =
             [this, alive] { return *alive ? m_theme : std::shared_ptr<QuorlThemeController>(); },
         .refreshThemeSources =
             [this, alive] {
                 if (*alive)
                     refreshThemeSources();
             }});
}

void WindowWorkspace::rebuildThemeCatalog()
{
    // Without a controller the catalogue is rebuilt from an empty value and no string keys, so
    // nothing from an earlier state is left in it.
    if (!m_theme) {
        m_catalogues->rebuildTheme(Value(), {});
        return;
    }
    // The layers for the effective mode are set before the rebuild that follows. Before the
    // strings controller exists, an empty value stands in for its table.
    m_catalogues->setThemeLayers(m_themeSources, m_theme->effectiveMode());
    const Value strings = m_strings ? m_strings->variable()->value() : Value();
    m_catalogues->rebuildTheme(m_theme->variable()->value(), stringKeysOf(strings));
}

void WindowWorkspace::registerProjectFonts()
{
    const std::shared_ptr<QuorlDataLoaderInterface> loader =
        m_hooks.dataLoader ? m_hooks.dataLoader() : nullptr;
    // Fonts are registered only when there is both a loader and an open project.
    if (!loader || !m_hooks.projectRoot || !m_hooks.projectRoot())
        return;
    (void)QuorlFontRegistrar::registerFromLoader(loader);
    (void)QuorlIconFontRegistrar::registerFromLoader(loader);
}

// ---- What the agents' tools read

std::optional<QHash<QString, QString>>
WindowWorkspace::tokenProvenance(const QString& mode, const QStringList& names) const
{
    const std::optional<QString> root = m_hooks.projectRoot ? m_hooks.projectRoot() : std::nullopt;
    if (!root)
        return std::nullopt;
    return quorl::tokenProvenance(*root, m_themeSources, mode, names);
}

Value WindowWorkspace::tokens() const
{
    Value theme;
    if (m_theme) {
        // The entry carries mode() as selected, while the provenance is looked up for
        // effectiveMode(), the same mode the theme catalogue is built with.
        theme = themeCatalogEntry(m_theme->variable()->value(), m_theme->mode(), m_theme->modes(),
                                  [this](const QStringList& names) {
                                      return tokenProvenance(m_theme->effectiveMode(), names);
                                  });
    }
    Value strings;
    if (m_strings) {
        QStringList keys;
        const Value table = m_strings->variable()->value();
        if (table.isMap()) {
            // The table holds "locale" beside the strings, and that entry is left out: {"locale":
            // "en", "title": "Home"} gives the one key "title". Keys that are not strings are
            // listed as their text.
            for (const auto& [key, value] : *table.toMap()) {
                const QString name = key.isString() ? key.toString() : valueToText(key);
                if (name != u"locale")
                    keys << name;
            }
        }
        // A table that is not a map still gives an entry, with no keys; the value stays null only
        // without a strings controller.
        strings = stringsCatalogEntry(m_strings->effectiveLocale(), m_strings->locales(), keys);
    }
    return designCatalog(std::move(theme), std::move(strings));
}

} // namespace quorl
