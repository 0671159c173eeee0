#include "ai_ui/data/studio_screen_elements.h"

#include "ai_ui/data/studio_screen_data.h"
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
    };
}

} // namespace quorl
