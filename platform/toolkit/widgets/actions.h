#pragma once

// Intents and actions: a view says what it wants (an Intent object, identified by its class), and
// the nearest Actions view above it that binds an action to exactly that class does it.
//
//   Actions::invoke(context, ActivateIntent());   // the nearest enabled binding, or nothing
//
// An action may return a value; with no binding (or only disabled ones) nothing happens and the
// result is none. Lookup starts at the context and goes outwards, so an inner Actions view
// overrides an outer one for the same intent class.

#include "toolkit/widgets/inherited.h"

#include "base/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

namespace tk {

class Intent {
public:
    virtual ~Intent();
};

// The focused control should do its thing (Enter, numpad Enter and Space by default).
class ActivateIntent : public Intent {};
// The same for buttons, which some platforms bind to Space alone.
class ButtonActivateIntent : public Intent {};
// The current surface should go away (Escape by default).
class DismissIntent : public Intent {};
// Focus moves on (Tab) or back (Shift+Tab).
class NextFocusIntent : public Intent {};
class PreviousFocusIntent : public Intent {};
// Binds a key to nothing, stopping it from reaching handlers further out (and text input); it
// needs no action.
class DoNothingIntent : public Intent {};
// The clipboard commands of selected text (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+A by default, and
// Ctrl+Insert, Shift+Delete, Shift+Insert); selectable and editable text bind them.
class CopySelectionTextIntent : public Intent {};
class CutSelectionTextIntent : public Intent {};
class PasteTextIntent : public Intent {};
class SelectAllTextIntent : public Intent {};

class Action {
public:
    virtual ~Action();
    virtual bool isEnabled(const Intent& intent) const
    {
        (void)intent;
        return true;
    }
    // Whether a key that triggered the action is used up (else it goes on to text input).
    virtual bool consumesKey(const Intent& intent) const
    {
        (void)intent;
        return true;
    }
    virtual std::optional<quorl::Value> invoke(const Intent& intent) = 0;
};

using ActionPtr = std::shared_ptr<Action>;

// An action that runs a function.
class CallbackAction final : public Action {
public:
    using Callback = std::function<std::optional<quorl::Value>(const Intent&)>;
    explicit CallbackAction(Callback callback, std::function<bool()> enabled = {})
        : m_callback(std::move(callback))
        , m_enabled(std::move(enabled))
    {}
    bool isEnabled(const Intent&) const override { return !m_enabled || m_enabled(); }
    std::optional<quorl::Value> invoke(const Intent& intent) override;

private:
    Callback m_callback;
    std::function<bool()> m_enabled;
};

struct ActionBinding {
    std::type_index intentType;
    ActionPtr action;
};
using ActionMap = std::vector<ActionBinding>;

// Binds intents of class I to a function of the intent.
template <class I>
[[nodiscard]] ActionBinding bindAction(std::function<std::optional<quorl::Value>(const I&)> fn)
{
    return {std::type_index(typeid(I)),
            std::make_shared<CallbackAction>(
                [fn = std::move(fn)](const Intent& intent) -> std::optional<quorl::Value> {
                    return fn(static_cast<const I&>(intent));
                })};
}

class Actions final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        // A later binding for the same intent class replaces an earlier one.
        ActionMap actions{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Actions)
    TK_VIEW_FACTORY(Actions)
    explicit Actions(Props props)
        : InheritedView(props.key, props.child)
        , m_actions(std::move(props.actions))
    {}
    const ActionMap& actions() const { return m_actions; }
    bool updateShouldNotify(const InheritedView& old) const override;

    // The nearest enabled action for the intent's class above (and at) `context`, or null.
    [[nodiscard]] static ActionPtr find(const BuildContext& context, const Intent& intent);
    // Runs it; nothing when there is none.
    static std::optional<quorl::Value> invoke(const BuildContext& context, const Intent& intent);

private:
    // This view's action for the class, if any.
    ActionPtr actionFor(std::type_index type) const;

    ActionMap m_actions;
};

} // namespace tk
