#pragma once

// Keyboard shortcuts: key combinations bound to intents (Shortcuts) or to functions
// (CallbackShortcuts). Both listen through a focus node of their own that takes no focus itself,
// so they hear the keys that reach them on the way from the focused node outwards: a shortcut
// fires only while focus is inside it, and before any text input sees the key.
//
// A SingleActivator is one trigger key with exactly the modifiers it names: Ctrl+K does not fire
// while Shift is held too. Main Enter and numpad Enter are different keys.
//
// The default shortcuts (handleDefaultShortcut) apply when no handler took a key: Tab and
// Shift+Tab move focus, Enter, numpad Enter and Space activate the focused control, Escape
// dismisses, and Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+A (with Ctrl+Insert, Shift+Delete and
// Shift+Insert) copy, cut, paste and select all.

#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tk {

class ShortcutActivator {
public:
    virtual ~ShortcutActivator();
    // `event.modifiers` are the modifiers held when the key went down.
    virtual bool accepts(const KeyEvent& event) const = 0;
};

class SingleActivator final : public ShortcutActivator {
public:
    struct Modifiers {
        bool control = false;
        bool shift = false;
        bool alt = false;
        bool meta = false;
        friend bool operator==(const Modifiers&, const Modifiers&) = default;
    };

    explicit SingleActivator(std::uint64_t trigger)
        : SingleActivator(trigger, Modifiers())
    {}
    SingleActivator(std::uint64_t trigger, Modifiers modifiers, bool includeRepeats = true)
        : m_trigger(trigger)
        , m_modifiers(modifiers)
        , m_includeRepeats(includeRepeats)
    {}
    std::uint64_t trigger() const { return m_trigger; }
    const Modifiers& modifiers() const { return m_modifiers; }
    bool includeRepeats() const { return m_includeRepeats; }
    // The modifier flags (kControlModifier...) it requires.
    int modifierFlags() const;
    bool accepts(const KeyEvent& event) const override;

    // Spelled out: a defaulted one would need a comparison of the (memberless) base.
    friend bool operator==(const SingleActivator& a, const SingleActivator& b)
    {
        return a.m_trigger == b.m_trigger && a.m_modifiers == b.m_modifiers
               && a.m_includeRepeats == b.m_includeRepeats;
    }

private:
    std::uint64_t m_trigger;
    Modifiers m_modifiers;
    bool m_includeRepeats;
};

struct ShortcutBinding {
    std::shared_ptr<const ShortcutActivator> activator;
    std::shared_ptr<const Intent> intent;
};

// Runs the first binding whose activator accepts the key: the action for its intent, found from
// the focused node's context. Handled when an enabled action consumed the key.
KeyEventResult handleShortcut(const std::vector<ShortcutBinding>& bindings, FocusManager& manager,
                              const KeyEvent& event);
// The toolkit's default shortcuts for a key no handler took; true when one applied.
bool handleDefaultShortcut(FocusManager& manager, const KeyEvent& event);

class Shortcuts final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<ShortcutBinding> shortcuts{};
        ViewPtr child{};
        QString debugLabel{};
    };
    TK_VIEW_CLASS(Shortcuts)
    TK_VIEW_FACTORY(Shortcuts)
    explicit Shortcuts(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

struct CallbackShortcut {
    SingleActivator activator;
    std::function<void()> callback;
};

class CallbackShortcuts final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        // Tried in order; the first whose activator accepts the key runs and handles it.
        std::vector<CallbackShortcut> bindings{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(CallbackShortcuts)
    TK_VIEW_FACTORY(CallbackShortcuts)
    explicit CallbackShortcuts(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
