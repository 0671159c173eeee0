#pragma once

// The live line under the transcript while an agent works: back-end, what it does, for how long
// and how many tokens went down and up, then one line per running sub-agent. LiveActivityZone
// places it, inside a StableHeight that keeps the zone from jumping while the agent works and
// lets it collapse smoothly once it stops. Engine thread only.

#include "agent_model/agent_snapshots.h"
#include "agent_model/agent_status.h"
#include "toolkit/widgets/component.h"

#include <optional>
#include <vector>

namespace quorl {

inline constexpr Duration kStatusSpinnerTurn = Duration::fromMilliseconds(1100);
inline constexpr Duration kStableHeightRelease = Duration::fromMilliseconds(160);

// What the main line says for a phase, and the telemetry parsed from it (none for a plain phase).
struct InterpretedPhase {
    QString text;
    std::optional<AgentStatusData> telemetry;
};
[[nodiscard]] InterpretedPhase interpretAgentPhase(const QString& phase);

// "Claude", "DeepSeek", "Local LLM", or the id itself.
[[nodiscard]] QString agentBrandLabel(const QString& backendId);

class AgentStatusView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::optional<QString> phase{};
        QString brand{};
        std::vector<AgentSubagentStatus> subagents{};
    };
    TK_VIEW_CLASS(AgentStatusView)
    TK_VIEW_FACTORY(AgentStatusView)
    explicit AgentStatusView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// While active it never gets shorter: it holds the tallest height its child reached, and lets go
// of it (animated, 160 ms) once it stops being active.
class StableHeight final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        bool active = false;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(StableHeight)
    TK_VIEW_FACTORY(StableHeight)
    explicit StableHeight(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The status view while there is a phase or a sub-agent, inside its stable height.
class LiveActivityZone final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::optional<QString> phase{};
        QString brand{};
        std::vector<AgentSubagentStatus> subagents{};
    };
    TK_VIEW_CLASS(LiveActivityZone)
    TK_VIEW_FACTORY(LiveActivityZone)
    explicit LiveActivityZone(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
