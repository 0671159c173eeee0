#pragma once

// The card above the composer for the first permission request the agent is waiting on: which
// tool, its input as JSON (bounded, control characters escaped so that no escape sequence from
// the agent reaches the screen raw), and three answers sent as "chat:permission:<id>:allow",
// ":deny" and ":always" through the panel's action handler. Engine thread only.

#include "agent_chat/tool_views.h"
#include "agent_model/agent_types.h"

namespace quorl {

inline constexpr qsizetype kPermissionInputChars = 2000;

// The input as indented JSON, control characters other than line breaks written as \uXXXX, cut
// to kPermissionInputChars with "…".
[[nodiscard]] QString permissionInputText(const Value& input);

class PermissionRequestCard final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        AgentPermissionRequest request{};
        ChatActionHandler onAction{};
    };
    TK_VIEW_CLASS(PermissionRequestCard)
    TK_VIEW_FACTORY(PermissionRequestCard)
    explicit PermissionRequestCard(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
