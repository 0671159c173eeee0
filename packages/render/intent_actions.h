#pragma once

// Intents travelling up the view tree to the nearest view that binds an action to their class.
// The toolkit's own intents and actions (tk::Intent, tk::Actions) are not on this branch yet; this
// file gives the renderer the same small API until they are, and then goes away: QuorlIntent
// becomes tk::Intent, QuorlIntentActions tk::Actions and bindQuorlIntent tk::bindAction.
//
//   QuorlIntentActions::invoke(context, QuorlActionIntent(u"form:submit"_qs));
//
// Lookup starts at the context and goes outwards; an inner binding for a class hides an outer
// one. Used on the engine's thread only.

#include "base/value.h"

#include "toolkit/widgets/inherited.h"

#include <functional>
#include <optional>
#include <typeindex>
#include <vector>

namespace quorl {

class QuorlIntent {
public:
    virtual ~QuorlIntent();
};

using QuorlIntentHandler = std::function<std::optional<Value>(const QuorlIntent&)>;

struct QuorlIntentBinding {
    std::type_index intentType;
    QuorlIntentHandler handler;
};

// Binds intents of class I to a function of the intent.
template <class I>
[[nodiscard]] QuorlIntentBinding
bindQuorlIntent(std::function<std::optional<Value>(const I&)> handler)
{
    return {std::type_index(typeid(I)), [handler = std::move(handler)](const QuorlIntent& intent) {
                return handler(static_cast<const I&>(intent));
            }};
}

class QuorlIntentActions final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        // A later binding for the same class replaces an earlier one.
        std::vector<QuorlIntentBinding> actions{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlIntentActions)
    explicit QuorlIntentActions(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_actions(std::move(props.actions))
    {}

    // Bindings hold functions, which cannot be compared: a new view always notifies.
    bool updateShouldNotify(const tk::InheritedView&) const override { return true; }

    // The nearest handler for the intent's class above (and at) `context`; runs it. Nothing when
    // there is none.
    static std::optional<Value> invoke(const tk::BuildContext& context, const QuorlIntent& intent);

private:
    const QuorlIntentHandler* handlerFor(std::type_index type) const;

    std::vector<QuorlIntentBinding> m_actions;
};

} // namespace quorl
