#pragma once

// AutofillGroup: groups the text fields below it for the platform's autofill service. The desktop
// has no such service, so the group only keeps its options; the fields behave as without it.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

namespace tk {

// What happens to the group's autofill context when the group goes away.
enum class AutofillContextAction { commit, cancel };

class AutofillGroup final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        AutofillContextAction onDisposeAction = AutofillContextAction::commit;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(AutofillGroup)
    explicit AutofillGroup(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext&) const override { return m_props.child; }

private:
    Props m_props;
};

} // namespace tk
