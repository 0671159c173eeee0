#pragma once

// AiTemplatesScreen: the studio's "/templates" destination. It shows the chrome document
// "chrome/templates" (data from the TemplatesData element) and falls back to a native grid of
// template cards, each with its cover and a "Use" button. "use-template:" + id (the document's
// action) starts a project only from a template the list holds; any other id is refused with a
// log line, so an id from a document never becomes a project name or a path.
//
// Engine thread only; the services outlive the screen.

#include "ai_ui/screens/studio_screen_services.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

class AiTemplatesScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const StudioScreenServices> services{};
    };
    TK_VIEW_CLASS(AiTemplatesScreen)
    TK_VIEW_FACTORY(AiTemplatesScreen)
    explicit AiTemplatesScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Whether the action was the templates screen's ("use-template:" + id): the templates are listed
// afresh and the project starts from the one with that id, titled with its name.
[[nodiscard]] bool handleTemplatesAction(const StudioScreenServices& services,
                                         const QString& action);

} // namespace quorl
