/*
 * Finds the handler for an intent by walking outwards from a build context through the enclosing
 * action views, and runs the first one that matches. The intent's exact dynamic type is the key,
 * so a handler entered for a base class is not found.
 */
#include "render/intent_actions.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/element.h"

namespace quorl {

QuorlIntent::~QuorlIntent() = default;

const QuorlIntentHandler* QuorlIntentActions::handlerFor(std::type_index type) const
{
    // Searched backwards, so that of two entries for one type the later wins.
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        if (it->intentType == type)
            return &it->handler;
    }
    return nullptr;
}

std::optional<Value> QuorlIntentActions::invoke(const tk::BuildContext& context,
                                                const QuorlIntent& intent)
{
    const std::type_index type(typeid(intent));
    const auto* element = dynamic_cast<const tk::Element*>(&context);
    // Outwards through the action views: each one's own map names the next further out.
    while (element && element->inheritedMap()) {
        const auto found = element->inheritedMap()->find(&kViewClass);
        if (found == element->inheritedMap()->end())
            return std::nullopt;
        const tk::InheritedElement* actionsElement = found->second;
        const auto& actions = static_cast<const QuorlIntentActions&>(actionsElement->view());
        if (const QuorlIntentHandler* handler = actions.handlerFor(type)) {
            std::optional<Value> result;
            // The search ends with this handler: if it leaves no result, the views further out are
            // not tried.
            tk::guarded(u"an intent action"_qs, [&] { result = (*handler)(intent); });
            return result;
        }
        element = actionsElement->parent();
    }
    return std::nullopt;
}

} // namespace quorl
