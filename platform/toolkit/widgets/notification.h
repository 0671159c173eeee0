#pragma once

// Notifications bubble up the element tree from where they are dispatched: every
// NotificationListener on the way is called, nearest first, until one returns true (handled).
//
//   make<NotificationListener>({.onNotification = [](const Notification& n) {
//       if (auto* s = dynamic_cast<const ScrollNotification*>(&n)) ...;
//       return false;
//   }, .child = list});
//
// Used on the engine's thread only, from event handlers and post-frame work (not from build).

#include "toolkit/widgets/component.h"

namespace tk {

class Element;

class Notification {
public:
    virtual ~Notification();
    // Sends this notification up from `context`.
    void dispatch(BuildContext& context) const;

protected:
    // Called for each ancestor element on the way up, before its listener (if it is one) runs.
    virtual void visitAncestor(const Element& ancestor) const { (void)ancestor; }
};

class NotificationListener final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        // Returns true to stop the notification here.
        std::function<bool(const Notification&)> onNotification{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(NotificationListener)
    TK_VIEW_FACTORY(NotificationListener)
    explicit NotificationListener(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext&) const override { return m_props.child; }

private:
    Props m_props;
};

} // namespace tk
