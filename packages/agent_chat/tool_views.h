#pragma once

// The views of a run of tool calls in the transcript: one activity line for the whole group
// (what the agent does now, how many more calls, how many failed), or, once opened, a row of
// chips, one per call, each opening a dialog with the call's input and result. A call that
// waits for the person's permission offers the approval chips on the line and in the dialog.
// Approvals are sent as "chat:approve:session:" + tool and "chat:approve:always:" + pattern
// through the panel's action handler. Engine thread only.

#include "agent_model/agent_chat_message.h"
#include "design_tokens/quorl_colors.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon.h"

#include <functional>
#include <vector>

namespace quorl {

// The chat panel's handler of "chat:" actions.
using ChatActionHandler = std::function<bool(const QString& action)>;

inline constexpr Duration kActivityLabelChange = Duration::fromMilliseconds(220);
inline constexpr double kToolChipWidth = 60.0;
inline constexpr double kToolDialogMaxWidth = 560.0;
inline constexpr double kToolDialogMaxHeight = 600.0;

// Greens and blues the tool views share with the editor's syntax colours.
inline constexpr std::uint32_t kToolSuccessColor = 0xFF4EC9B0;
inline constexpr std::uint32_t kToolNameColor = 0xFF9CDCFE;

// A glyph that turns once per `turn` for as long as it is on screen.
class TurningGlyph final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::IconData icon{};
        tk::Color color{};
        double size = 13.0;
        Duration turn = Duration::fromMilliseconds(1000);
    };
    TK_VIEW_CLASS(TurningGlyph)
    TK_VIEW_FACTORY(TurningGlyph)
    explicit TurningGlyph(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// A small bordered chip with a glyph and a label; reachable by Tab, where its border shows the
// focus, and pressed by Enter or Space.
class ChatActionChip final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::IconData icon{};
        QString label{};
        tk::Color accent{};
        std::function<void()> onTap{};
    };
    TK_VIEW_CLASS(ChatActionChip)
    TK_VIEW_FACTORY(ChatActionChip)
    explicit ChatActionChip(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ToolStatusBadge final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        AgentToolStatus status = AgentToolStatus::running;
        double size = 12.0;
    };
    TK_VIEW_CLASS(ToolStatusBadge)
    TK_VIEW_FACTORY(ToolStatusBadge)
    explicit ToolStatusBadge(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// "This tool needs your permission." and the chips that allow it; nothing without a handler.
class ToolApprovalActions final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString toolName{};
        // mcpServerPattern of the tool; empty offers only the session chip.
        QString pattern{};
        ChatActionHandler onAction{};
    };
    TK_VIEW_CLASS(ToolApprovalActions)
    TK_VIEW_FACTORY(ToolApprovalActions)
    explicit ToolApprovalActions(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// One line for a group: the call shown is the last active one, else the last.
class ToolActivityLine final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<AgentToolUseBlock> calls{};
        std::function<void()> onTap{};
        ChatActionHandler onAction{};
    };
    TK_VIEW_CLASS(ToolActivityLine)
    TK_VIEW_FACTORY(ToolActivityLine)
    explicit ToolActivityLine(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// A 60 px tile with the call's icon, status and word; a tap opens its dialog.
class ToolChip final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        AgentToolUseBlock call{};
        ChatActionHandler onAction{};
    };
    TK_VIEW_CLASS(ToolChip)
    TK_VIEW_FACTORY(ToolChip)
    explicit ToolChip(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The group's chips in call order, wrapped, each keyed by its call's id. A chip whose call did
// not change since the last build is the same view as before, so a growing group builds only
// its new and changed chips.
class ToolChipsRow final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<AgentToolUseBlock> calls{};
        ChatActionHandler onAction{};
    };
    TK_VIEW_CLASS(ToolChipsRow)
    TK_VIEW_FACTORY(ToolChipsRow)
    explicit ToolChipsRow(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The call's name, input as indented JSON and result, with the approval chips while it waits.
void showToolCallDialog(tk::BuildContext& context, const AgentToolUseBlock& call,
                        ChatActionHandler onAction);
// The dialog's content, for tests and for the dialog itself.
[[nodiscard]] tk::ViewPtr toolCallDetails(const QuorlColors& colors, const AgentToolUseBlock& call,
                                          ChatActionHandler onAction);

// The call's input as JSON with two-space indentation.
[[nodiscard]] QString toolInputJson(const Value& input);

} // namespace quorl
