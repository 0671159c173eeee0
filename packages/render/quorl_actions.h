#pragma once

// QuorlActions: how a host (or a screen, or a form) hears the action texts of the markup it
// shows. It hears both ways an action leaves markup: a QuorlActionIntent dispatched from a view
// inside its subtree (the nearest QuorlActions hears it), and the expression function action(...)
// called by a document of its scope while it is mounted (the most recently mounted one hears it
// first; one that does not handle the text passes it on to the next).
//
//   make<QuorlActions>({.onAction = [](const QString& a) { return a.startsWith(u"git:"); },
//                       .scopeId = u"git-snap:log"_qs,
//                       .child = buildWidgetFromQuorlElement(page)})

#include "toolkit/widgets/actions.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorl {

class QuorlActions final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Takes an action text; returns whether it handled it.
        std::function<bool(const QString& action)> onAction{};
        // Further intent handlers; one for the same intent class replaces the action handler.
        std::vector<tk::ActionBinding> actions{};
        // The scope whose documents' action(...) calls reach this view (empty: documents in no
        // scope).
        QString scopeId{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlActions)
    TK_VIEW_FACTORY(QuorlActions)
    explicit QuorlActions(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
