/*
 * Brings action texts from two routes to one onAction callback: intents bound through tk::Actions
 * around the child, and texts that QuorlActionRouter delivers for a scope. Both routes end in
 * handle. The router registration starts in initState, moves when the scope changes and has to end
 * in dispose, because its callback holds a raw this.
 */
#include "render/quorl_actions.h"

#include "render/action_intents.h"
#include "render/action_router.h"

namespace quorl {

namespace {

class QuorlActionsState final : public tk::State<QuorlActions> {
public:
    void initState() override { addHandler(); }

    void didUpdateView(const tk::View& oldView) override
    {
        // The callbacks read the current props when called, so a new onAction needs no new
        // registration.
        if (static_cast<const QuorlActions&>(oldView).props().scopeId == view().props().scopeId)
            return;
        // Has to precede addHandler, which overwrites the id.
        QuorlActionRouter::removeHandler(m_handlerId);
        addHandler();
    }

    void dispose() override { QuorlActionRouter::removeHandler(m_handlerId); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        std::vector<tk::ActionBinding> actions;
        actions.reserve(view().props().actions.size() + 1);
        // Goes first, so a binding from the props for the same intent replaces it.
        actions.push_back(tk::bindAction<QuorlActionIntent>(
            [this](const QuorlActionIntent& intent) -> std::optional<Value> {
                return Value(handle(intent.action()));
            }));
        for (const tk::ActionBinding& binding : view().props().actions)
            actions.push_back(binding);
        return tk::make<tk::Actions>(
            {.actions = std::move(actions), .child = view().props().child});
    }

private:
    void addHandler()
    {
        m_handlerId = QuorlActionRouter::addHandler(
            view().props().scopeId, [this](const QString& action) { return handle(action); });
    }

    bool handle(const QString& action) const
    {
        // Without a callback the text counts as not handled.
        const auto& onAction = view().props().onAction;
        return onAction && onAction(action);
    }

    QuorlActionRouter::HandlerId m_handlerId = 0;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlActions::createState() const
{
    return std::make_unique<QuorlActionsState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlActions)
