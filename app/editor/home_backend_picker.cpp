/*
 * Builds the picker from what the router reports at each build, and carries a choice to the log,
 * the stored preference and the router. Both steps look the router up again through the plug-in
 * manager instead of keeping a pointer to it. The state holds no copy of the active id, so a
 * rebuild is what makes a switch visible.
 */
#include "editor/home_backend_picker.h"

#include "editor/agent_backend_choice.h"

#include "agent_chat/backend_picker.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/plugin_manager.h"

#include "toolkit/widgets/layout_views.h"

#include <QDebug>

namespace quorl {

namespace {

// The window's agent when it is the router, which alone has back-ends to choose from.
std::shared_ptr<AgentBackendRouter> windowRouter()
{
    // The cast gives null for an agent of another type and for no agent alike, so callers test one
    // pointer.
    return std::dynamic_pointer_cast<AgentBackendRouter>(
        PluginManager::instance().getFirst<AgentInterface>());
}

class HomeBackendPickerState final : public tk::State<HomeBackendPicker> {
public:
    tk::ViewPtr build(tk::BuildContext&) override
    {
        const std::shared_ptr<AgentBackendRouter> router = windowRouter();
        if (!router || router->backendIds().size() < 2)
            return tk::SizedBox::shrink();
        return tk::make<ChatBackendPicker>({
            .active = router->backendId(),
            .backends = router->backendIds(),
            .onSelected = [this](const QString& id) { choose(id); },
        });
    }

private:
    void choose(const QString& id)
    {
        const std::shared_ptr<AgentBackendRouter> router = windowRouter();
        if (!router)
            return;
        // Logged before the switch, while `backendId()` still names the old back-end.
        router->logUiAction(u"ui"_qs, u"Home backend picker: "_qs + router->backendId() +
                                          u" → "_qs + id);
        m_store.write(id);
        // The switch runs inside `setState` so that the rebuild it causes reads the router's new
        // active id.
        setState([&] {
            // The active id changes nothing; an id the router does not offer is refused.
            if (const Result<void> switched = router->setBackend(id); !switched)
                qWarning().noquote() << "[chat]" << switched.error().message;
        });
    }

    AgentBackendStore m_store{AgentBackendStore::defaultPath()};
};

} // namespace

std::unique_ptr<tk::StateBase> HomeBackendPicker::createState() const
{
    return std::make_unique<HomeBackendPickerState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::HomeBackendPicker)
