#include "ai_ui/data/studio_screen_elements.h"

#include "ai_ui/data/publications_data.h"
#include "ai_ui/data/settings_data.h"
#include "ai_ui/data/studio_screen_data.h"
#include "ai_ui/screens/ai_help_screen.h"
#include "ai_ui/settings/ai_settings_screen.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/screens/ai_home_screen.h"
#include "ai_ui/screens/ai_projects_screen.h"
#include "ai_ui/screens/ai_templates_screen.h"

#include "toolkit/widgets/component.h"

namespace quorl {

namespace {

// A screen element: ignores its parameters and child and builds its screen.
template <class Screen> class ScreenElementBuilder final : public QuorlWidgetBuilder {
public:
    ScreenElementBuilder(QString name, std::shared_ptr<const StudioScreenServices> services)
        : QuorlWidgetBuilder(std::move(name))
        , m_services(std::move(services))
    {}

    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
    {
        return tk::make<Screen>({.services = m_services});
    }

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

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

std::optional<DevContentTarget> devContentOf(const StudioScreenServices& services)
{
    if (!services.devContentDirectory)
        return std::nullopt;
    return DevContentTarget{services.devContentDirectory};
}

} // namespace

std::vector<QuorlElementBuilderRef>
studioScreenBuilders(std::shared_ptr<const StudioScreenServices> services)
{
    return {
        std::make_shared<ScreenElementBuilder<AiHomeScreen>>(u"AiHome"_qs, services),
        std::make_shared<ScreenElementBuilder<AiProjectsScreen>>(u"AiProjects"_qs, services),
        std::make_shared<ScreenElementBuilder<AiTemplatesScreen>>(u"AiTemplates"_qs, services),
        std::make_shared<HomeDataBuilder>(services),
        std::make_shared<ProjectCatalogDataBuilder>(services),
        std::make_shared<TemplatesDataBuilder>(services),
        std::make_shared<SettingsBuilder>(services),
        std::make_shared<HelpBuilder>(services),
        std::make_shared<KeymapDataBuilder>(
            [services]() -> std::shared_ptr<KeymapController> {
                return services->shell && services->shell->shell
                           ? services->shell->shell->sharedKeymap()
                           : nullptr;
            }),
        std::make_shared<EditorSettingsDataBuilder>(services->shell ? services->shell->auth : nullptr,
                                                    devContentOf(*services)),
        std::make_shared<AuthFormDataBuilder>(),
        std::make_shared<PublicationsBuilder>(services),
        std::make_shared<PublicationsDataBuilder>(services->publications),
    };
}

} // namespace quorl
