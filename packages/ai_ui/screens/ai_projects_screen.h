#pragma once

// AiProjectsScreen: the studio's "/projects" destination. With a catalogue loader it shows the
// chrome document "chrome/projects" (data from the ProjectCatalogData element) and falls back to
// the native catalogue; without one it shows the native list of recent projects. The native body
// has the header with the count and Open / New project, the toolbar (search, type pills, sort
// menu, grid or list) and, over everything, the new-project modal, whose Create makes a project
// from the blank template with the typed name.
//
// Engine thread only; the services outlive the screen.

#include "ai_ui/screens/studio_screen_services.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

// The template "Create" in the new-project modal starts from.
inline constexpr char16_t kBlankTemplateId[] = u"app";

class AiProjectsScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const StudioScreenServices> services{};
    };
    TK_VIEW_CLASS(AiProjectsScreen)
    TK_VIEW_FACTORY(AiProjectsScreen)
    explicit AiProjectsScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
