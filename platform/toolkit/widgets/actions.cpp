/*
 * Finds and runs the action bound to an intent's class. The search climbs from the context through
 * one Actions view after another until an enabled binding turns up, and invoke runs what it found.
 */
#include "toolkit/widgets/actions.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/element.h"

namespace tk {

Intent::~Intent() = default;
Action::~Action() = default;

std::optional<quorl::Value> CallbackAction::invoke(const Intent& intent)
{
    return m_callback ? m_callback(intent) : std::nullopt;
}

bool Actions::updateShouldNotify(const InheritedView& old) const
{
    const ActionMap& before = static_cast<const Actions&>(old).m_actions;
    if (before.size() != m_actions.size())
        return true;
    // Compares position by position, so reordered bindings count as a change. Actions are compared
    // by pointer: an equal one created anew in a rebuild also notifies.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].intentType != m_actions[i].intentType ||
            before[i].action != m_actions[i].action)
            return true;
    }
    return false;
}

ActionPtr Actions::actionFor(std::type_index type) const
{
    // Backwards, so the later of two bindings for one class is found first.
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        if (it->intentType == type)
            return it->action;
    }
    return nullptr;
}

ActionPtr Actions::find(const BuildContext& context, const Intent& intent)
{
    const std::type_index type(typeid(intent));
    const auto* element = dynamic_cast<const Element*>(&context);
    // Outwards through the Actions views: each one's own map names the next further out.
    while (element && element->inheritedMap()) {
        const auto it = element->inheritedMap()->find(&kViewClass);
        if (it == element->inheritedMap()->end())
            return nullptr;
        const InheritedElement* actionsElement = it->second;
        const auto& actions = static_cast<const Actions&>(actionsElement->view());
        if (ActionPtr action = actions.actionFor(type)) {
            // Starts as false, so a check that ends without an answer counts as disabled and the
            // search goes on outwards.
            bool enabled = false;
            guarded(QStringLiteral("an action's enabled check"),
                    [&] { enabled = action->isEnabled(intent); });
            if (enabled)
                return action;
        }
        // Going on from the parent keeps the search from finding this same view again.
        element = actionsElement->parent();
    }
    return nullptr;
}

std::optional<quorl::Value> Actions::invoke(const BuildContext& context, const Intent& intent)
{
    // Holding the pointer keeps the action alive while it runs, even if it causes its Actions view
    // to be replaced.
    const ActionPtr action = find(context, intent);
    if (!action)
        return std::nullopt;
    std::optional<quorl::Value> result;
    guarded(QStringLiteral("an action"), [&] { result = action->invoke(intent); });
    return result;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Actions)
