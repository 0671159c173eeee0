/*
 * Registers the elements that studio documents can name and connects each to its native screen,
 * data builder or island. The builders share one services object and mostly read it when they
 * build, passing on the part their screen needs. HostSlot works by name instead: it asks
 * studioIslands() for the current table and places the matching island. The services pointer has
 * to be non-null throughout, while the shell inside it may be missing.
 */
#include "ai_ui/data/studio_screen_elements.h"

#include "ai_ui/brandkit/ai_brand_kit_edit_screen.h"
#include "ai_ui/brandkit/ai_brand_kits_screen.h"
#include "ai_ui/brandkit/brand_kit_draft.h"
#include "ai_ui/data/brand_kit_draft_data.h"
#include "ai_ui/data/brand_kits_data.h"
#include "ai_ui/data/font_catalog_data.h"
#include "ai_ui/data/icon_font_catalog_data.h"
#include "ai_ui/data/icon_glyph_catalog_data.h"
#include "ai_ui/data/publications_data.h"
#include "ai_ui/data/settings_data.h"
#include "ai_ui/data/studio_screen_data.h"
#include "ai_ui/screens/ai_help_screen.h"
#include "ai_ui/screens/ai_home_screen.h"
#include "ai_ui/screens/ai_projects_screen.h"
#include "ai_ui/screens/ai_templates_screen.h"
#include "ai_ui/settings/ai_settings_screen.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/studio_frame_parts.h"

#include "render/quorl_params.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

// A screen element: ignores its parameters and child and builds its screen.
template <class Screen> class ScreenElementBuilder final : public QuorlWidgetBuilder {
public:
    // The name is passed in because one template serves several elements; it is the name under
    // which a document finds the builder.
    ScreenElementBuilder(QString name, std::shared_ptr<const StudioScreenServices> services)
        : QuorlWidgetBuilder(std::move(name))
        , m_services(std::move(services))
    {}

    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        // Works for any Screen whose props have a "services" member that accepts this pointer.
        return tk::make<Screen>({.services = m_services});
    }

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

// `HostSlot "<name>"` (or name:): the native island of that name; an empty name gives an empty
// box without the key, a name no island has an empty box with it.
class HostSlotBuilder final : public QuorlWidgetBuilder {
public:
    explicit HostSlotBuilder(std::shared_ptr<const StudioScreenServices> services)
        : QuorlWidgetBuilder(u"HostSlot"_qs)
        , m_services(std::move(services))
    {}

    // Looks the island up on every build and does not cache the table, so a rebuild picks up the
    // islands that are current then.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
    {
        const QuorlParams& p = *params;
        // A positional value takes precedence and is not combined with name:. If it is present but
        // can't be read as a string, the name is empty, even when name: is given too.
        const QString name = p.positionalCount() > 0
                                 ? p.get<QString>(Value(0)).value_or(QString())
                                 : p.get<QString>(Value(u"name"_qs)).value_or(QString());
        if (name.isEmpty())
            return tk::make<tk::SizedBox>({.width = 0.0, .height = 0.0});
        const tk::KeyPtr key = p.getWidgetKey();
        const EditorIslands islands = studioIslands(*m_services);
        const auto island = islands.constFind(name);
        // Covers both an unknown name and a name registered with an empty function, which would
        // throw if it were called.
        if (island == islands.constEnd() || !*island)
            return tk::make<tk::SizedBox>({.key = key, .width = 0.0, .height = 0.0});
        // The island function is handed to a Builder and not called here, so it runs with the
        // build context of its own place in the tree.
        return tk::make<tk::Builder>({.key = key, .builder = *island});
    }

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

// Hands the settings screen its sign-in session, keymap and markup loader. Each is looked up at
// build time and replaced by null or an empty loader if the shell, or the shell controller for the
// keymap, is missing.
class SettingsBuilder final : public QuorlWidgetBuilder {
public:
    explicit SettingsBuilder(std::shared_ptr<const StudioScreenServices> services)
        : QuorlWidgetBuilder(u"AiSettings"_qs)
        , m_services(std::move(services))
    {}

    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        const AiShellServices* shell = m_services->shell.get();
        return tk::make<AiSettingsScreen>(
            {.session = shell ? shell->auth : nullptr,
             .keymap = shell && shell->shell ? shell->shell->sharedKeymap() : nullptr,
             .chromeLoader = shell ? shell->chromeLoader : ChromeMarkupLoader{}});
    }

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

// Support comes directly from the services, so it reaches the help screen even when there is no
// shell; only the markup loader depends on one.
class HelpBuilder final : public QuorlWidgetBuilder {
public:
    explicit HelpBuilder(std::shared_ptr<const StudioScreenServices> services)
        : QuorlWidgetBuilder(u"AiHelp"_qs)
        , m_services(std::move(services))
    {}

    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        const AiShellServices* shell = m_services->shell.get();
        return tk::make<AiHelpScreen>(
            {.chromeLoader = shell ? shell->chromeLoader : ChromeMarkupLoader{},
             .support = m_services->support});
    }

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

// As with help, the publication services do not depend on the shell, which supplies only the
// markup loader.
class PublicationsBuilder final : public QuorlWidgetBuilder {
public:
    explicit PublicationsBuilder(std::shared_ptr<const StudioScreenServices> services)
        : QuorlWidgetBuilder(u"AiPublications"_qs)
        , m_services(std::move(services))
    {}

    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        const AiShellServices* shell = m_services->shell.get();
        return tk::make<AiPublicationsScreen>(
            {.services = m_services->publications,
             .chromeLoader = shell ? shell->chromeLoader : ChromeMarkupLoader{}});
    }

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

// "AiBrandKits" and "AiBrandKitDetail": the brand kit list and edit screens.
template <class Screen> class BrandKitScreenBuilder final : public QuorlWidgetBuilder {
public:
    // One template covers the list and the edit screen, as both take the same two props.
    // Designated initialisers need a Screen whose props declare services before chromeLoader.
    BrandKitScreenBuilder(QString name, std::shared_ptr<const StudioScreenServices> services)
        : QuorlWidgetBuilder(std::move(name))
        , m_services(std::move(services))
    {}

    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        const AiShellServices* shell = m_services->shell.get();
        return tk::make<Screen>(
            {.services = m_services->brandKits,
             .chromeLoader = shell ? shell->chromeLoader : ChromeMarkupLoader{}});
    }

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

// Turns an empty function into no target at all, so the settings data can tell that there is no
// content folder without calling anything. The function itself is passed on, not its present
// result.
std::optional<DevContentTarget> devContentOf(const StudioScreenServices& services)
{
    if (!services.devContentDirectory)
        return std::nullopt;
    return DevContentTarget{services.devContentDirectory};
}

} // namespace

// Builds a fresh table on each call. Inserting an existing key replaces its value, so the order
// below sets the precedence: later entries win over earlier ones.
EditorIslands studioIslands(const StudioScreenServices& services)
{
    // The open brand kit editor's sections first; the chrome's own islands win a clash.
    EditorIslands islands = BrandKitEditing::sections();
    const EditorIslands toolbar = EditorChromeIslands::toolbar();
    for (auto island = toolbar.constBegin(); island != toolbar.constEnd(); ++island)
        islands.insert(island.key(), island.value());
    // The product's mark, as the sign-in card places it.
    islands.insert(u"auth-logo"_qs, [](tk::BuildContext&) { return studioBrandLogo(16); });
    // The chat panel and the composer are added only if the services provide them; otherwise this
    // step leaves the name out, and HostSlot shows an empty box for a name that is not in the
    // table.
    if (services.homeChatPanel)
        islands.insert(u"home-chat"_qs, services.homeChatPanel);
    if (services.homeComposer)
        islands.insert(u"home-composer"_qs, services.homeComposer);
    return islands;
}

QuorlElementBuilderRef hostSlotBuilder(std::shared_ptr<const StudioScreenServices> services)
{
    return std::make_shared<HostSlotBuilder>(std::move(services));
}

// Creates one builder per element. The pointer is copied into each and must not be moved, because
// later entries in the list still use it.
std::vector<QuorlElementBuilderRef>
studioScreenBuilders(std::shared_ptr<const StudioScreenServices> services)
{
    // Some entries take a part of the services right here: auth, the content folder, publications
    // and brandKits are read once, when the list is made. Those fields must be set beforehand, as
    // a later assignment would not reach these builders.
    return {
        std::make_shared<ScreenElementBuilder<AiHomeScreen>>(u"AiHome"_qs, services),
        std::make_shared<ScreenElementBuilder<AiProjectsScreen>>(u"AiProjects"_qs, services),
        std::make_shared<ScreenElementBuilder<AiTemplatesScreen>>(u"AiTemplates"_qs, services),
        std::make_shared<HomeDataBuilder>(services),
        std::make_shared<ProjectCatalogDataBuilder>(services),
        std::make_shared<TemplatesDataBuilder>(services),
        hostSlotBuilder(services),
        std::make_shared<SettingsBuilder>(services),
        std::make_shared<HelpBuilder>(services),
        std::make_shared<KeymapDataBuilder>([services]() -> std::shared_ptr<KeymapController> {
            // The keymap is fetched on each call, unlike the auth service below, so a shell that
            // appears after registration is still found. The lambda's own copy of the pointer
            // keeps the services alive.
            return services->shell && services->shell->shell
                       ? services->shell->shell->sharedKeymap()
                       : nullptr;
        }),
        std::make_shared<EditorSettingsDataBuilder>(
            services->shell ? services->shell->auth : nullptr, devContentOf(*services)),
        std::make_shared<AuthFormDataBuilder>(),
        std::make_shared<PublicationsBuilder>(services),
        std::make_shared<PublicationsDataBuilder>(services->publications),
        std::make_shared<BrandKitScreenBuilder<AiBrandKitsScreen>>(u"AiBrandKits"_qs, services),
        std::make_shared<BrandKitScreenBuilder<AiBrandKitEditScreen>>(u"AiBrandKitDetail"_qs,
                                                                      services),
        std::make_shared<BrandKitsDataBuilder>(services->brandKits),
        brandKitDraftDataBuilder(),
        std::make_shared<FontCatalogDataBuilder>(services->brandKits),
        std::make_shared<IconFontCatalogDataBuilder>(services->brandKits),
        std::make_shared<IconGlyphCatalogDataBuilder>(services->brandKits),
    };
}

} // namespace quorl
