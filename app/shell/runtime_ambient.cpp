/*
 * Gives the interface its own theme and strings: it finds their files among the asset keys, builds
 * a controller for each and decides whether these live in a private scope or in the renderer's
 * default one. setup does this work and leaves the results in a per-engine RuntimeAmbientState,
 * where reload and the controller accessors look them up. The file lists are taken once, at setup;
 * reload hands the same lists back to the controllers, so changed contents show but files added
 * later do not.
 */
#include "shell/runtime_ambient.h"

#include "shell/content_hooks.h"

#include "async/subscription.h"
#include "editor_core/content_bundle.h"
#include "engine/engine_context.h"
#include "project/brand_kit_theme_layers.h"
#include "render/ambient_scope.h"
#include "render/components/input_controller.h"
#include "render/components/navigator_controller.h"
#include "render/data/file_controller.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "theme_scheme/default_theme.h"

namespace quorl {

namespace {

// Kept in an engine slot, one per engine. It owns the controllers, while the reload hook beside
// them holds weak pointers and so does not keep them alive.
struct RuntimeAmbientState {
    std::shared_ptr<QuorlThemeController> theme;
    std::shared_ptr<QuorlStringsController> strings;
    QuorlThemeLayers themeLayers;
    QuorlStringSources stringSources;
    std::function<void()> reloadHook;
    Subscription devData;

    ~RuntimeAmbientState() { disposeControllers(); }

    // The scope (a renderer hook) may go first; the controllers leave it now.
    void disposeControllers()
    {
        // Either pointer may be null: setup calls this on a fresh state too, before the first
        // controllers exist.
        if (theme)
            theme->dispose();
        if (strings)
            strings->dispose();
    }
};

RuntimeAmbientState& ambientState()
{
    // Used by setup; the readers go through findSlot instead and accept null, so asking before
    // setup is allowed.
    return EngineContext::require().slot<RuntimeAmbientState>();
}

// The closing slash keeps look-alike folders out: "data/theme/" does not match
// "data/theme2/a.json". An empty root adds no leading slash, since the keys then start with the
// folder itself.
QString folderPrefix(const QString& root, const QString& folder)
{
    return root.isEmpty() ? QString(folder + u'/') : QString(root + u'/' + folder + u'/');
}

// The renderer's global theme and strings controllers exist and are not the interface's own: in
// an editor window those of the user's open project.
bool projectControllersInstalled()
{
    // Both controllers must exist for the scope to count as a project's; a theme controller alone
    // does not make setup build a private scope.
    const std::shared_ptr<QuorlThemeController>& global = QuorlAmbient::scope().themeController;
    if (!global || !QuorlStringsController::current())
        return false;
    const RuntimeAmbientState* state = EngineContext::require().findSlot<RuntimeAmbientState>();
    // A global theme controller that is the one in our own state came from an earlier setup, not
    // from a project.
    return !state || state->theme != global;
}

// The development loader wins over the content source, and the plain assets come last. The order
// matters because both controllers read through the one loader chosen here.
std::shared_ptr<QuorlDataLoaderInterface> interfaceLoader(const RuntimeAmbient::Setup& setup)
{
    if (const auto& dev = QuorlRegister::hooks().devDataLoader)
        return dev;
    if (setup.contentLoader)
        return setup.contentLoader;
    return std::make_shared<AssetQuorlDataLoader>(setup.assets, setup.root);
}

} // namespace

std::optional<QString> contentFileKey(const QString& fileName, const QStringList& extensions)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Position -1 means no dot and 0 means a name such as ".json", which has nothing before the
    // dot. Only the file's extension is lower-cased, so the entries of `extensions` must be in
    // lower case already.
    if (dot <= 0 || !extensions.contains(fileName.mid(dot + 1).toLower()))
        return std::nullopt;
    QString name = fileName.left(dot);
    if (const qsizetype underscore = name.lastIndexOf(u'_'); underscore >= 0)
        name = name.mid(underscore + 1);
    return name;
}

// The paths returned start at the folder, without the root: with root "ui", the key
// "ui/data/theme/app_dark.json" gives "dark" with the path "data/theme/app_dark.json".
NamedEntries<QString> discoverContentFiles(const QStringList& assetKeys, const QString& root,
                                           const QString& folder, const QStringList& extensions)
{
    NamedEntries<QString> found;
    const QString prefix = folderPrefix(root, folder);
    for (const QString& assetKey : assetKeys) {
        if (!assetKey.startsWith(prefix))
            continue;
        const QString rest = assetKey.mid(prefix.size());
        // A remaining slash means the file lies in a subfolder; only direct children count.
        if (rest.isEmpty() || rest.contains(u'/'))
            continue;
        const std::optional<QString> key = contentFileKey(rest, extensions);
        if (!key)
            continue;
        const QString& name = *key;
        const QString path = folder + u'/' + rest;
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const auto& entry) { return entry.first == name; });
        // The later path takes over the earlier entry's place, so names stay unique and keep the
        // order in which they were first seen. With "app_en.arb" followed by "en.json", the single
        // entry "en" points to "en.json".
        if (same != found.end())
            same->second = path;
        else
            found.emplace_back(name, path);
    }
    return found;
}

QuorlThemeLayers interfaceThemeLayers(const std::optional<ProjectManifest>& manifest,
                                      const QString& root, const QStringList& assetKeys)
{
    NamedEntries<QString> files;
    const std::optional<ProjectTheme> theme = manifest ? manifest->theme : std::nullopt;
    // Naming one file is enough to turn discovery off: a manifest with just a light file gets no
    // dark layer from the data folder.
    if (theme && (theme->light || theme->dark)) {
        if (theme->light)
            files.emplace_back(QStringLiteral("light"), *theme->light);
        if (theme->dark)
            files.emplace_back(QStringLiteral("dark"), *theme->dark);
    } else {
        files = discoverContentFiles(assetKeys, root, QStringLiteral("data/theme"),
                                     {QStringLiteral("json")});
    }
    const bool hasBrandKit = manifest && manifest->brandKit.has_value();
    return brandKitThemeLayers(files, hasBrandKit);
}

void RuntimeAmbient::setup(Setup setup)
{
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    // Asked before anything is disposed or created below, because the answer depends on the
    // controllers that are in place now.
    const bool installed = projectControllersInstalled();
    // A filled hook means that the private scope was built by an earlier call.
    if (installed && hooks.runtimeAmbient)
        return;
    // The default scope already has a theme controller, either ours from an earlier call or one
    // without a strings controller beside it. It is left alone.
    if (!installed && QuorlAmbient::scope().themeController)
        return;

    // Null stands for the default scope in the create calls below.
    std::shared_ptr<QuorlAmbientScope> privateScope =
        installed ? std::make_shared<QuorlAmbientScope>() : nullptr;
    std::shared_ptr<QuorlDataLoaderInterface> loader = interfaceLoader(setup);
    const QStringList keys = setup.assets ? setup.assets->assetKeys() : QStringList();

    RuntimeAmbientState& state = ambientState();
    // On a repeated setup the old controllers must leave their scope before their successors are
    // created.
    state.disposeControllers();
    state.themeLayers = interfaceThemeLayers(setup.manifest, setup.root, keys);
    state.stringSources = discoverContentFiles(keys, setup.root, QStringLiteral("data/strings"),
                                               {QStringLiteral("arb"), QStringLiteral("json")});
    state.theme = QuorlThemeController::create(
        QStringLiteral("system"), loader,
        // A project without theme files shows the product's default scheme, as it does
        // under "quorl render", "quorl view" and on the web.
        state.themeLayers.empty() ? defaultThemeDocuments() : ValueMap(),
        {.scope = privateScope.get(), .sourceLayers = state.themeLayers, .storage = setup.storage});
    // Stays empty when the manifest is missing or lists no locales.
    std::optional<QString> fallbackLocale;
    if (setup.manifest && setup.manifest->locales)
        fallbackLocale = setup.manifest->locales->defaultLocale;
    state.strings = QuorlStringsController::create(QStringLiteral("system"), loader,
                                                   {.fallbackLocale = std::move(fallbackLocale),
                                                    .scope = privateScope.get(),
                                                    .sources = state.stringSources,
                                                    .storage = setup.storage});
    // A fresh scope starts without these APIs, so they are registered here; the default scope is
    // left as it is.
    if (privateScope) {
        QuorlInputController::registerApi(privateScope.get());
        QuorlNavigatorController::registerApi(privateScope.get());
        QuorlFileController::registerApi(privateScope.get());
    }

    // Applies what was captured now; the controllers read their files anew through their loader.
    state.reloadHook = [theme = std::weak_ptr<QuorlThemeController>(state.theme),
                        strings = std::weak_ptr<QuorlStringsController>(state.strings),
                        layers = state.themeLayers, sources = state.stringSources] {
        // With no theme files the controller shows the default scheme, and setting an empty list
        // of layers would take the place of that, so it is skipped.
        if (auto controller = theme.lock(); controller && !layers.empty())
            controller->setSourceLayers(layers);
        if (auto controller = strings.lock(); controller && !sources.empty())
            controller->setSources(sources);
    };
    // Drops the subscription of an earlier setup first, so that one change does not trigger two
    // reloads.
    state.devData = {};
    // The listener captures nothing and finds the state again through reload.
    if (hooks.devDataLoader && hooks.devDataChanges)
        state.devData = hooks.devDataChanges->addListener([] { RuntimeAmbient::reload(); });

    // Comes last, so that whoever reads the hook finds a scope with its controllers and APIs in
    // place. Filling the hook is also what makes a later setup return early.
    if (privateScope) {
        privateScope->themeController = state.theme;
        hooks.runtimeAmbient = std::move(privateScope);
    }
}

void RuntimeAmbient::reload()
{
    RuntimeAmbientState* state = EngineContext::require().findSlot<RuntimeAmbientState>();
    if (state && state->reloadHook)
        state->reloadHook();
}

std::shared_ptr<QuorlAmbientScope> RuntimeAmbient::scope()
{
    return QuorlRegister::hooks().runtimeAmbient;
}

std::shared_ptr<QuorlThemeController> RuntimeAmbient::themeController()
{
    RuntimeAmbientState* state = EngineContext::require().findSlot<RuntimeAmbientState>();
    return state ? state->theme : nullptr;
}

std::shared_ptr<QuorlStringsController> RuntimeAmbient::stringsController()
{
    RuntimeAmbientState* state = EngineContext::require().findSlot<RuntimeAmbientState>();
    return state ? state->strings : nullptr;
}

NamedEntries<QString> RuntimeAmbient::stringSources()
{
    RuntimeAmbientState* state = EngineContext::require().findSlot<RuntimeAmbientState>();
    return state ? state->stringSources : NamedEntries<QString>();
}

} // namespace quorl
