/*
 * Turns an agent's raw phase text and its running sub-agents into a small animated status block.
 * LiveActivityZone decides whether anything is going on and hands the content to StableHeight,
 * whose state wraps it in MeasureSize inside an AnimatedContainer. Heights reported after a frame
 * can raise the minimum that the container enforces, which closes the loop between layout and
 * state. AgentStatusView passes the phase through interpretAgentPhase for its main line and adds a
 * row per sub-agent, with a one-second timer to keep their times moving.
 */
#include "agent_chat/agent_status_view.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"
#include "agent_chat/tool_naming.h"
#include "agent_model/agent_time.h"
#include "engine/timer.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/rendering/single_child_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <QRegularExpression>

namespace quorl {

namespace {

// Reports its child's size after the frame in which it changed.
class MeasureSize final : public tk::SingleChildRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::function<void(tk::Size)> onChange{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(MeasureSize)
    TK_VIEW_FACTORY(MeasureSize)
    explicit MeasureSize(Props props)
        : tk::SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const tk::ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context,
                            tk::RenderObject& renderObject) const override;

private:
    Props m_props;
};

class RenderMeasureSize final : public tk::RenderProxyBox {
public:
    // A queued callback can outlive this object. It holds its own share of the flag, so it can
    // still read false once the object is gone.
    ~RenderMeasureSize() override { *m_alive = false; }
    void setOnChange(std::function<void(tk::Size)> onChange) { m_onChange = std::move(onChange); }
    QString typeName() const override { return QStringLiteral("RenderMeasureSize"); }

protected:
    void performLayout() override
    {
        tk::RenderProxyBox::performLayout();
        const tk::Size measured = child() ? child()->size() : tk::Size();
        // The first layout finds m_reported empty and so reports even a zero size. Later layouts
        // of the same size stop here, which keeps a handler that rebuilds from scheduling reports
        // without end.
        if (m_reported && *m_reported == measured)
            return;
        m_reported = measured;
        // Waiting for the end of the frame lets the handler call setState, which is not allowed
        // during layout. The size is captured now, but the handler is read when the callback runs,
        // so one replaced in between is the one called.
        tk::Binding::current().scheduler().addPostFrameCallback(
            [this, alive = m_alive, measured](Duration) {
                if (*alive && m_onChange)
                    m_onChange(measured);
            });
    }

private:
    std::function<void(tk::Size)> m_onChange;
    std::optional<tk::Size> m_reported;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

std::unique_ptr<tk::RenderObject> MeasureSize::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<RenderMeasureSize>(*this, context);
}

void MeasureSize::updateRenderObject(tk::BuildContext&, tk::RenderObject& renderObject) const
{
    tk::renderObjectAs<RenderMeasureSize>(renderObject).setOnChange(m_props.onChange);
}

// m_floor is the minimum height while active. For children measuring 40, 60 and 40 in turn, the
// floor goes to 40, then 60, and stays there, while m_content follows the child back to 40.
class StableHeightState final : public tk::State<StableHeight> {
public:
    void didUpdateView(const tk::View& old) override
    {
        // Skipped when no floor was raised, since there is then no height to let go of. No
        // setState is needed, because a build follows the update.
        if (static_cast<const StableHeight&>(old).props().active && !view().props().active &&
            m_floor != 0) {
            // The box eases from the floor down to the content's height, not below it.
            m_floor = 0;
            m_releasing = true;
        }
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const bool active = view().props().active;
        // Being active wins over a release still running: a restart uses m_floor again, which was
        // reset to 0 and grows from new measurements.
        const double minimum = active ? m_floor : m_releasing ? m_content : 0.0;
        // Align sits between the minimum and MeasureSize so the child keeps its natural height at
        // the top. If the minimum reached the child, the measurement would return the floor
        // itself.
        return tk::make<tk::AnimatedContainer>({
            .constraints = tk::BoxConstraints{.minHeight = minimum},
            .child = tk::make<tk::Align>({
                .alignment = tk::Alignment::topLeft(),
                .heightFactor = 1.0,
                .child = tk::make<MeasureSize>({
                    .onChange = [this](tk::Size size) { onMeasured(size.height); },
                    .child = view().props().child,
                }),
            }),
            .animation = {.duration = kStableHeightRelease,
                          .curve = tk::curveRef(tk::Curves::easeOut),
                          .onEnd =
                              [this] {
                                  // The animation can also end after the state has left the tree,
                                  // or after growth while active, when there is no release to
                                  // finish.
                                  if (mounted() && m_releasing)
                                      setState([this] { m_releasing = false; });
                              }},
        });
    }

private:
    void onMeasured(double height)
    {
        // Stored before the early return, so inactive measurements count too. Growth of up to half
        // a pixel is ignored: with a floor of 60, a height of 60.4 changes nothing, and 61
        // rebuilds with a floor of 61.
        m_content = height;
        if (!mounted() || !view().props().active || height <= m_floor + 0.5)
            return;
        setState([&] { m_floor = height; });
    }

    double m_floor = 0;
    // The child's last measured height, which a release eases down to.
    double m_content = 0;
    bool m_releasing = false;
};

// mainLine builds its phase text separately, with a key and the same font size of 11.5, so a
// change of size here is needed there too.
tk::ViewPtr statusText(const QString& text, tk::Color color, bool italic = false, int weight = 400)
{
    return tk::make<tk::Text>({.data = text,
                               .style = tk::TextStyle{.color = color,
                                                      .fontSize = 11.5,
                                                      .fontWeight = weight,
                                                      .fontStyle = italic ? tk::FontStyle::italic
                                                                          : tk::FontStyle::normal},
                               .softWrap = false,
                               .overflow = tk::TextOverflow::ellipsis,
                               .maxLines = 1});
}

tk::ViewPtr dot(const QuorlColors& colors)
{
    return tk::make<tk::Padding>({.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{5, 0, 5, 0}),
                                  .child = statusText(u"·"_qs, colors.textFaint)});
}

class AgentStatusViewState final : public tk::AnimatedState<AgentStatusView> {
public:
    void initState() override
    {
        m_spin = std::make_shared<tk::AnimationController>(
            *this, tk::AnimationController::Options{.duration = kStatusSpinnerTurn});
        m_spin->repeat();
        retimeTick();
    }

    void didUpdateView(const tk::View&) override { retimeTick(); }

    void dispose() override
    {
        // The timer's lambda captures this, so it must stop before the state goes away; m_ticking
        // is cleared to stay in step with it.
        m_tick.cancel();
        m_ticking = false;
        m_spin.reset();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        const QuorlColors& colors = chatColors(context);
        std::vector<tk::ViewPtr> lines;
        if (props.phase)
            lines.push_back(mainLine(*props.phase, colors));
        for (const AgentSubagentStatus& sub : props.subagents)
            lines.push_back(subagentLine(sub, colors));
        return tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                     .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                     .children = std::move(lines)});
    }

    bool ticking() const { return m_ticking; }

private:
    void retimeTick()
    {
        // Sub-agent times are computed from agentNow() during a build and would stand still
        // without rebuilds. The main line's elapsed time is part of the phase text and needs no
        // timer.
        const bool want = !view().props().subagents.empty();
        // Leaves a running timer alone. Restarting it on each update would delay the next tick
        // every time, and frequent updates could keep it from firing.
        if (want == m_ticking)
            return;
        m_tick.cancel();
        m_ticking = want;
        if (want)
            m_tick = Timer::periodic(Duration::fromMilliseconds(1000), [this] {
                if (mounted())
                    setState([] {});
            });
    }

    tk::ViewPtr mainLine(const QString& phase, const QuorlColors& colors)
    {
        const InterpretedPhase interpreted = interpretAgentPhase(phase);
        // Points into interpreted, which lives until the method returns. It is null for a plain
        // phase, and the row then ends with the phase text.
        const AgentStatusData* data = interpreted.telemetry ? &*interpreted.telemetry : nullptr;
        const bool retrying = data && data->retrying;
        const tk::Color tone = retrying ? colors.warning : colors.primary;
        // The phase text is the Flexible part, so in a narrow panel it is shortened with an
        // ellipsis while the icon, brand and counters keep their width.
        std::vector<tk::ViewPtr> row{
            tk::make<tk::RotationTransition>(
                {.turns = m_spin,
                 .child = tk::make<tk::Icon>(
                     {.icon = retrying ? chat_glyphs::retry() : chat_glyphs::activity(),
                      .size = 12.0,
                      .color = tone})}),
            tk::make<tk::SizedBox>({.width = 6.0}),
            statusText(view().props().brand, tone, false, 700), dot(colors),
            tk::make<tk::Flexible>({.child = tk::make<tk::Text>({
                                        .key = tk::valueKey(Value(u"status-text"_qs)),
                                        .data = interpreted.text,
                                        .style = tk::TextStyle{.color = colors.textSecondary,
                                                               .fontSize = 11.5,
                                                               .fontStyle = tk::FontStyle::italic},
                                        .softWrap = false,
                                        .overflow = tk::TextOverflow::ellipsis,
                                        .maxLines = 1,
                                    })})};
        if (data && data->elapsed) {
            row.push_back(dot(colors));
            row.push_back(statusText(*data->elapsed, colors.textMuted));
        }
        if (retrying && data->attempt) {
            row.push_back(dot(colors));
            row.push_back(statusText(u"attempt "_qs + *data->attempt, colors.warning));
        }
        const auto arrow = [&](const tk::IconData& icon, const QString& text) {
            row.push_back(tk::make<tk::SizedBox>({.width = 6.0}));
            row.push_back(
                tk::make<tk::Icon>({.icon = icon, .size = 11.0, .color = colors.textMuted}));
            row.push_back(statusText(text, colors.textMuted));
        };
        if (data && data->downTokens)
            arrow(chat_glyphs::arrowDown(), *data->downTokens);
        if (data && data->upTokens)
            arrow(chat_glyphs::arrowUp(), *data->upTokens);
        if (data && data->rate) {
            row.push_back(dot(colors));
            row.push_back(statusText(*data->rate + u" tok/s"_qs, colors.textMuted));
        }
        return tk::make<tk::Row>(
            {.key = tk::valueKey(Value(u"status-main"_qs)), .children = std::move(row)});
    }

    static tk::ViewPtr subagentLine(const AgentSubagentStatus& sub, const QuorlColors& colors)
    {
        QStringList parts{sub.type};
        // An unset or empty tool adds no part at all, so the join below leaves no doubled
        // separator.
        if (sub.lastTool && !sub.lastTool->isEmpty())
            parts.push_back(toolWordOf(*sub.lastTool));
        if (sub.startedAt) {
            // A start time later than agentNow() would give a negative span and counts as zero;
            // one 5 s back gives 5000 ms.
            const qint64 ms = std::max<qint64>(0, sub.startedAt->msecsTo(agentNow()));
            parts.push_back(formatElapsed(Duration::fromMilliseconds(ms)));
        }
        std::vector<tk::ViewPtr> row{tk::make<tk::Flexible>(
            {.child = statusText(u"⤷ "_qs + parts.join(u" · "), colors.textMuted)})};
        if (sub.outputTokens > 0) {
            row.push_back(tk::make<tk::SizedBox>({.width = 6.0}));
            row.push_back(tk::make<tk::Icon>(
                {.icon = chat_glyphs::arrowDown(), .size = 11.0, .color = colors.textMuted}));
            row.push_back(statusText(formatTokens(sub.outputTokens), colors.textMuted));
        }
        // The key follows the sub-agent's id, so a row keeps its identity when an earlier one
        // disappears. The inset of 18 equals the main line's icon of 12 plus its gap of 6, which
        // puts the row under the brand.
        return tk::make<tk::Padding>(
            {.key = tk::valueKey(Value(u"subagent-"_qs + sub.id)),
             .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{18, 2, 0, 0}),
             .child = tk::make<tk::Row>({.children = std::move(row)})});
    }

    tk::AnimationControllerPtr m_spin;
    Timer m_tick;
    bool m_ticking = false;
};

} // namespace

// The order of the checks matters: a "tool:" phase that contains an arrow is still read as a tool,
// not as telemetry.
InterpretedPhase interpretAgentPhase(const QString& phase)
{
    const QString trimmed = phase.trimmed();
    // The prefix is 5 characters long: for "TOOL: grep", mid(5) leaves " grep", and the result is
    // "Using grep".
    if (trimmed.startsWith(u"tool:", Qt::CaseInsensitive))
        return {u"Using "_qs + trimmed.mid(5).trimmed(), std::nullopt};
    // One match anywhere is enough: "(12s" counts as telemetry, "(1m" alone does not. Unlike the
    // plain checks around it, this one is case-sensitive. The static pattern is built once and
    // reused.
    static const QRegularExpression telemetry(u"\\(\\d+s|↓|↑|Retrying|error attempt"_qs);
    if (telemetry.match(trimmed).hasMatch()) {
        AgentStatusData data = parseAgentStatus(trimmed);
        // Braces evaluate left to right, so the label is copied before data is moved from.
        return {data.label, std::move(data)};
    }
    if (trimmed.compare(u"thinking", Qt::CaseInsensitive) == 0 ||
        trimmed.compare(u"thinking…", Qt::CaseInsensitive) == 0)
        return {u"Thinking"_qs, std::nullopt};
    // remove() edits in place, hence the copy. It takes out every ellipsis character, not just a
    // trailing one: "Reading files…" becomes "Reading files".
    QString text = trimmed;
    return {text.remove(u'…').trimmed(), std::nullopt};
}

QString agentBrandLabel(const QString& backendId)
{
    if (backendId == u"claude")
        return u"Claude"_qs;
    if (backendId == u"deepseek")
        return u"DeepSeek"_qs;
    if (backendId == u"local")
        return u"Local LLM"_qs;
    return backendId;
}

std::unique_ptr<tk::StateBase> AgentStatusView::createState() const
{
    return std::make_unique<AgentStatusViewState>();
}

std::unique_ptr<tk::StateBase> StableHeight::createState() const
{
    return std::make_unique<StableHeightState>();
}

tk::ViewPtr LiveActivityZone::build(tk::BuildContext&) const
{
    // A phase that is present but empty still counts as activity.
    const bool active = m_props.phase.has_value() || !m_props.subagents.empty();
    tk::ViewPtr content =
        active
            ? tk::make<tk::Padding>({.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{56, 4, 6, 6}),
                                     .child = tk::make<AgentStatusView>(
                                         {.key = tk::valueKey(Value(u"agent-status"_qs)),
                                          .phase = m_props.phase,
                                          .brand = m_props.brand,
                                          .subagents = m_props.subagents})})
            : tk::make<tk::SizedBox>({.width = tk::kInfinity});
    // StableHeight stays in the tree under one key whether or not there is activity, so its state
    // survives the switch and sees active turn false. A fresh state would have no floor to
    // release.
    return tk::make<StableHeight>({.key = tk::valueKey(Value(u"live-activity"_qs)),
                                   .active = active,
                                   .child = std::move(content)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::MeasureSize)
TK_DEFINE_VIEW_FACTORY(quorl::AgentStatusView)
TK_DEFINE_VIEW_FACTORY(quorl::StableHeight)
TK_DEFINE_VIEW_FACTORY(quorl::LiveActivityZone)
