/*
 * Builds the views that show tool calls in the chat: a one-line summary of a group, a row of
 * chips, the dialog with a call's details, and the approval buttons. Calls come in through the
 * props, the naming functions turn them into labels and icons, and their status picks the badge or
 * spinner. A tap on a chip goes from ToolChipState to showToolCallDialog, which fills the dialog
 * through toolCallDetails. Approvals go the other way, as "chat:approve:…" texts passed to the
 * ChatActionHandler, and both the summary line and the details use ToolApprovalActions for them.
 */
#include "agent_chat/tool_views.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"
#include "agent_chat/tool_naming.h"
#include "agent_chat/tool_result_image.h"
#include "base/json.h"
#include "base/value_text.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"
#include "toolkit/widgets/wrap_view.h"

#include <memory>
#include <unordered_map>

namespace quorl {

namespace {

const QString kToolMonospace = QStringLiteral("DejaVu Sans Mono");

bool toolTextsRussian(tk::BuildContext& context)
{
    // Some texts of these views are written here in Russian and English instead of being looked up
    // by key. This picks between the two.
    return EditorLocalizations::of(context).isRussian();
}

tk::ViewPtr glyph(const tk::IconData& icon, tk::Color color, double size = 13.0)
{
    return tk::make<tk::Icon>({.icon = icon, .size = size, .color = color});
}

tk::ViewPtr gap(double width)
{
    return tk::make<tk::SizedBox>({.width = width});
}

tk::ViewPtr spinner(tk::Color color, double size)
{
    // The indicator is given a color and a stroke but no size, so the box around it sets how large
    // it is.
    return tk::make<tk::SizedBox>(
        {.width = size,
         .height = size,
         .child = tk::make<tk::CircularProgressIndicator>({.color = color, .strokeWidth = 1.5})});
}

// The glyph of a finished call by its activity.
tk::IconData activityGlyph(const QString& key)
{
    // Takes the keys that toolActivityKeyOf returns. Those without a glyph of their own, such as
    // "chatActWeb" or "chatActOther", end at the wrench.
    if (key == u"chatActRead")
        return chat_glyphs::document();
    if (key == u"chatActWrite")
        return chat_glyphs::filePlus();
    if (key == u"chatActEdit")
        return chat_glyphs::pencil();
    if (key == u"chatActBash")
        return chat_glyphs::terminal();
    if (key == u"chatActSearch" || key == u"chatActKnowledge")
        return chat_glyphs::magnifier();
    if (key == u"chatActShot" || key == u"chatActPreview")
        return chat_glyphs::eye();
    if (key == u"chatActAgent")
        return chat_glyphs::bot();
    if (key == u"chatActCheck")
        return chat_glyphs::check();
    return chat_glyphs::wrench();
}

// The index of the call a group's line shows: the last active one, else the last.
std::size_t shownCallIndex(const std::vector<AgentToolUseBlock>& calls)
{
    // Counts down with an unsigned index: the test reads i before lowering it, so for three calls
    // the body sees 2, 1 and 0 and the loop ends without using a wrapped index.
    for (std::size_t i = calls.size(); i-- > 0;)
        if (toolCallActive(calls[i]))
            return i;
    // Needs at least one call, since size() - 1 would wrap on an empty list.
    // ToolActivityLineState::build returns before this when there are none.
    return calls.size() - 1;
}

const AgentToolUseBlock* firstAwaitingApproval(const std::vector<AgentToolUseBlock>& calls)
{
    // The pointer leads into the caller's vector and is valid while that vector is unchanged. Null
    // means that no call waits.
    for (const AgentToolUseBlock& call : calls)
        if (call.status == AgentToolStatus::needsApproval)
            return &call;
    return nullptr;
}

tk::ViewPtr approvalChip(const QuorlColors& colors, const QString& keyText,
                         const tk::IconData& icon, const QString& label,
                         std::function<void()> onTap)
{
    // The key tells the approval chips apart when they stand side by side under one parent.
    return tk::make<ChatActionChip>({.key = tk::valueKey(Value(keyText)),
                                     .icon = icon,
                                     .label = label,
                                     .accent = colors.warning,
                                     .onTap = std::move(onTap)});
}

// Turns its icon for as long as the view is in the tree. The state itself is the controller's
// ticker source, so the controller is created in initState and released in dispose.
class TurningGlyphState final : public tk::AnimatedState<TurningGlyph> {
public:
    void initState() override
    {
        // The time of one turn is read here, once. Icon, size and color are read from the props at
        // each build.
        m_turns = std::make_shared<tk::AnimationController>(
            *this, tk::AnimationController::Options{.duration = view().props().turn});
        m_turns->repeat();
    }
    void dispose() override { m_turns.reset(); }
    tk::ViewPtr build(tk::BuildContext&) override
    {
        const auto& props = view().props();
        return tk::make<tk::RotationTransition>(
            {.turns = m_turns,
             .child = tk::make<tk::Icon>(
                 {.icon = props.icon, .size = props.size, .color = props.color})});
    }

private:
    tk::AnimationControllerPtr m_turns;
};

// A bordered button with an icon and a label that marks keyboard focus itself: while focused it
// has a softer fill and a border of width 2 in the text color, otherwise a border of width 1 in
// the accent color.
class ChatActionChipState final : public tk::State<ChatActionChip> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        const QuorlColors& colors = chatColors(context);
        return tk::make<tk::Material>(
            {
                .color = m_focused ? colors.warningSoft : colors.backgroundElevated,
                .borderRadius = tk::BorderRadius::circular(6),
                .child = tk::make<tk::InkWell>({
                    .child = tk::make<tk::Container>({
                        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{8, 4, 10, 4}),
                        .decoration = tk::BoxDecoration::make(
                            {.border = tk::Border::all(tk::BorderSide{
                                 .color = m_focused ? colors.textPrimary : props.accent,
                                 .width = m_focused ? 2.0 : 1.0}),
                             .borderRadius = tk::BorderRadius::circular(6)}),
                        .child = tk::make<tk::Row>({
                            .mainAxisSize = tk::MainAxisSize::min,
                            .children = {glyph(props.icon, props.accent, 12.0), gap(6),
                                         tk::make<tk::Text>(
                                             {.data = props.label,
                                              .style = tk::TextStyle{.color = colors.textSecondary,
                                                                     .fontSize = 11.5}})},
                        }),
                    }),
                    .onTap = props.onTap,
                    .onFocusChange =
                        [this](bool focused) {
                            // The callback holds this state, and setState is valid only while the
                            // state is mounted, so a focus change reported outside that time is
                            // ignored.
                            if (mounted())
                                setState([&] { m_focused = focused; });
                        },
                    .borderRadius = tk::BorderRadius::circular(6),
                }),
            });
    }

private:
    bool m_focused = false;
};

tk::ViewPtr sectionLabel(const QuorlColors& colors, const QString& text, bool error)
{
    // The error flag changes the color alone. The caller chooses the wording, such as "ERROR" or
    // "RESULT".
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 10, 0, 4}),
         .child = tk::make<tk::Text>(
             {.data = text,
              .style = tk::TextStyle{.color = error ? colors.error : colors.textMuted,
                                     .fontSize = 10.5,
                                     .fontWeight = 600,
                                     .letterSpacing = 0.6}})});
}

tk::ViewPtr monospaceBlock(const QString& text, tk::Color color)
{
    // Selectable, so that a person can copy the input or the result out of the details.
    return tk::make<tk::SelectableText>(
        {.text = tk::TextSpan{.text = text},
         .style = tk::TextStyle{.color = color, .fontFamily = kToolMonospace, .fontSize = 11.5}});
}

// ---- The activity line

class ToolActivityLineState final : public tk::AnimatedState<ToolActivityLine> {
public:
    // Starts the controller at its end value, so the first label appears at once, fully opaque and
    // in its final place.
    void initState() override
    {
        m_change = std::make_shared<tk::AnimationController>(
            *this, tk::AnimationController::Options{.duration = kActivityLabelChange});
        m_change->setValue(1.0);
    }

    void dispose() override { m_change.reset(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& calls = view().props().calls;
        // Everything below needs a call to show, and shownCallIndex must not be given an empty
        // list.
        if (calls.empty())
            return tk::SizedBox::shrink();
        const QuorlColors& colors = chatColors(context);
        // The label, the glyph and the active state all come from this one call. The failure
        // count, the "+n" and the approval buttons look at the whole group.
        const AgentToolUseBlock& shown = calls[shownCallIndex(calls)];
        const bool active = toolCallActive(shown);
        const QString label = toolActivityText(shown, EditorLocalizations::of(context));
        // The change is detected during build by comparing with the text shown last. If one
        // running call reads "read: a.cpp" and the next "read: b.cpp", the controller restarts
        // from 0 and the new text fades and slides in. A rebuild with the same text leaves the
        // animation alone.
        if (label != m_label) {
            // A new text of a working call slides in; the first text and a finished call's do not.
            if (active && !m_label.isEmpty())
                m_change->forward(0.0);
            // Stored even when nothing is animated, so that the next build compares with what is
            // on screen.
            m_label = label;
        }
        int failed = 0;
        // Counts failures in the whole group, including calls that the line does not name.
        for (const AgentToolUseBlock& call : calls)
            failed += toolCallFailed(call) ? 1 : 0;

        std::vector<tk::ViewPtr> row;
        // An active call gets the turning loader. Once it is finished or failed, the glyph of its
        // activity takes that place.
        row.push_back(
            active ? tk::make<TurningGlyph>({.key = tk::valueKey(Value(u"tool-activity-loader"_qs)),
                                             .icon = chat_glyphs::loader(),
                                             .color = colors.textFaint})
                   : glyph(activityGlyph(toolActivityKeyOf(shown.name)), colors.textFaint));
        row.push_back(gap(6));
        // The label is the one flexible part of the row: it shrinks and ends in an ellipsis while
        // the glyphs and numbers keep their width. One controller drives both opacity and offset,
        // so the text is fully visible just as it reaches its place.
        row.push_back(tk::make<tk::Flexible>(
            {.child = tk::make<tk::FadeTransition>({
                 .opacity = m_change,
                 .child = tk::make<tk::SlideTransition>({
                     .position = m_change,
                     .begin = tk::Offset{0, 0.35},
                     .end = tk::Offset{0, 0},
                     .child = tk::make<tk::Text>({
                         .key = tk::valueKey(Value(u"tool-activity-label"_qs)),
                         .data = label,
                         .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 12.0},
                         .softWrap = false,
                         .overflow = tk::TextOverflow::ellipsis,
                         .maxLines = 1,
                     }),
                 }),
             })}));
        // The number leaves out the call that the line names: four calls show "+3", and a single
        // call shows no number.
        if (calls.size() > 1) {
            row.push_back(gap(6));
            row.push_back(tk::make<tk::Text>(
                {.data = u"+"_qs + QString::number(calls.size() - 1),
                 .style = tk::TextStyle{.color = colors.textFaint, .fontSize = 11.5}}));
        }
        if (failed > 0) {
            row.push_back(gap(8));
            row.push_back(glyph(chat_glyphs::warning(), colors.error, 12.0));
            row.push_back(gap(3));
            row.push_back(tk::make<tk::Text>(
                {.data = QString::number(failed),
                 .style = tk::TextStyle{.color = colors.error, .fontSize = 11.5}}));
        }
        tk::ViewPtr line = tk::make<tk::InkWell>({
            .key = tk::valueKey(Value(u"tool-activity-line"_qs)),
            .child = tk::make<tk::Padding>(
                {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{6, 4, 6, 4}),
                 .child = tk::make<tk::Row>(
                     {.mainAxisSize = tk::MainAxisSize::min, .children = std::move(row)})}),
            .onTap = view().props().onTap,
            .borderRadius = tk::BorderRadius::circular(6),
        });
        std::vector<tk::ViewPtr> column{std::move(line)};
        // The buttons stand below the line and outside its InkWell, so approving is separate from
        // the line's own onTap.
        if (const AgentToolUseBlock* waiting = firstAwaitingApproval(calls))
            column.push_back(
                tk::make<ToolApprovalActions>({.toolName = waiting->name,
                                               .pattern = mcpServerPattern(waiting->name),
                                               .onAction = view().props().onAction}));
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{6, 2, 12, 2}),
             .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                            .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = std::move(column)})});
    }

private:
    tk::AnimationControllerPtr m_change;
    // The label of the last build, empty before the first one. That emptiness is how build
    // recognizes the first label and leaves it still.
    QString m_label;
};

} // namespace

QString toolInputJson(const Value& input)
{
    // Encoding can fail, and the plain text form of the value then stands in, so the details still
    // show the input.
    Result<QString> text = encodeJson(input, JsonStyle::Pretty);
    return text ? *text : valueToText(input);
}

tk::ViewPtr ToolStatusBadge::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = chatColors(context);
    const double size = m_props.size;
    // Each status listed returns its own view and there is no default, so a compiler with switch
    // warnings can point here when a status is added. A value outside the list falls through to
    // the empty view below.
    switch (m_props.status) {
    case AgentToolStatus::running:
        return spinner(colors.warning, size);
    case AgentToolStatus::success:
        return glyph(chat_glyphs::check(), tk::Color(kToolSuccessColor), size);
    case AgentToolStatus::error:
        return glyph(chat_glyphs::cross(), colors.error, size);
    case AgentToolStatus::awaitingUser:
        return glyph(chat_glyphs::person(), tk::Color(kToolNameColor), size);
    case AgentToolStatus::needsApproval:
        return glyph(chat_glyphs::lock(), colors.warning, size);
    }
    return tk::SizedBox::shrink();
}

tk::ViewPtr ToolApprovalActions::build(tk::BuildContext& context) const
{
    // Without a handler the buttons could do nothing, so neither they nor the text above them are
    // shown.
    if (!m_props.onAction)
        return tk::SizedBox::shrink();
    const bool ru = toolTextsRussian(context);
    const QuorlColors& colors = chatColors(context);
    // The tap callbacks can run after this build has returned, so they capture copies of the
    // handler and the texts and not this view.
    const ChatActionHandler onAction = m_props.onAction;
    const QString tool = m_props.toolName;
    std::vector<tk::ViewPtr> chips;
    // Sends the full tool name, with any "mcp__" part, after the prefix: for "Bash" the action is
    // "chat:approve:session:Bash".
    chips.push_back(
        approvalChip(colors, u"approve-session"_qs, chat_glyphs::history(),
                     ru ? u"Разрешить для этой сессии"_qs : u"Allow this tool for session"_qs,
                     [onAction, tool] { onAction(u"chat:approve:session:"_qs + tool); }));
    // The pattern is empty for tools that do not come from an MCP server, and they get the session
    // button alone. For "mcp__files__read" the second button sends
    // "chat:approve:always:mcp__files__*". Its label shows the pattern itself, so the person can
    // see that the choice names more than this one tool.
    if (!m_props.pattern.isEmpty()) {
        const QString pattern = m_props.pattern;
        chips.push_back(
            approvalChip(colors, u"approve-always"_qs, chat_glyphs::shield(),
                         (ru ? u"Всегда разрешать "_qs : u"Always allow "_qs) + pattern,
                         [onAction, pattern] { onAction(u"chat:approve:always:"_qs + pattern); }));
    }
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{6, 4, 0, 4}),
         .child = tk::make<tk::Column>({
             .mainAxisSize = tk::MainAxisSize::min,
             .crossAxisAlignment = tk::CrossAxisAlignment::start,
             .children = {tk::make<tk::Text>(
                              {.data = ru ? u"Этот инструмент требует вашего разрешения."_qs
                                          : u"This tool needs your permission."_qs,
                               .style = tk::TextStyle{.color = colors.warning, .fontSize = 11.5}}),
                          tk::make<tk::SizedBox>({.height = 6.0}),
                          tk::make<tk::Wrap>(
                              {.spacing = 6.0, .runSpacing = 6.0, .children = std::move(chips)})},
         })});
}

std::unique_ptr<tk::StateBase> TurningGlyph::createState() const
{
    return std::make_unique<TurningGlyphState>();
}

std::unique_ptr<tk::StateBase> ChatActionChip::createState() const
{
    return std::make_unique<ChatActionChipState>();
}

std::unique_ptr<tk::StateBase> ToolActivityLine::createState() const
{
    return std::make_unique<ToolActivityLineState>();
}

namespace {

// Declared here and defined further down. Its build opens showToolCallDialog when the chip is
// tapped.
class ToolChipState final : public tk::State<ToolChip> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override;
};

} // namespace

std::unique_ptr<tk::StateBase> ToolChip::createState() const
{
    return std::make_unique<ToolChipState>();
}

tk::ViewPtr ToolChipState::build(tk::BuildContext&)
{
    const QuorlColors& colors = chatColors(context());
    const AgentToolUseBlock& call = view().props().call;
    const ToolChipLook look = toolChipLookOf(call.name);
    tk::ViewPtr badge;
    // Active is tested before failed, so a call that still runs shows the spinner even if its
    // result is already marked as an error. What is neither active nor failed gets the check mark.
    if (toolCallActive(call))
        badge = spinner(colors.accent, 9.0);
    else if (toolCallFailed(call))
        badge = glyph(chat_glyphs::cross(), colors.error, 10.0);
    else
        badge = glyph(chat_glyphs::check(), colors.accent, 10.0);
    // The badge hangs 3 units over the right and bottom edges of the 40 by 40 tile. Clipping is
    // off for that reason, as it would cut off the overhang.
    tk::ViewPtr tile = tk::make<tk::Stack>({
        .clipBehavior = tk::Clip::none,
        .children = {tk::make<tk::Container>({
                         .alignment = tk::Alignment::center(),
                         .decoration = tk::BoxDecoration::make(
                             {.color = colors.backgroundElevated,
                              .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                              .borderRadius = tk::BorderRadius::circular(8)}),
                         .width = 40.0,
                         .height = 40.0,
                         .child = tk::make<tk::Icon>({.icon = tk::IconData::material(look.icon),
                                                      .size = 20.0,
                                                      .color = colors.textSecondary}),
                     }),
                     tk::make<tk::Positioned>({
                         .right = -3.0,
                         .bottom = -3.0,
                         .child = tk::make<tk::Container>({
                             .alignment = tk::Alignment::center(),
                             .decoration = tk::BoxDecoration::make(
                                 {.color = colors.backgroundSurface,
                                  .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                                  .shape = tk::BoxShape::circle}),
                             .width = 16.0,
                             .height = 16.0,
                             .child = badge,
                         }),
                     })},
    });
    // The chip has room for one short word, cut with an ellipsis if needed, so the full tool name
    // is given in the tooltip.
    return tk::make<tk::Tooltip>(
        {
            .message = call.name,
            .waitDuration = Duration::fromMilliseconds(500),
            .child = tk::make<tk::InkWell>({
                .child = tk::make<tk::SizedBox>({
                    .width = kToolChipWidth,
                    .child = tk::make<tk::Padding>(
                        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 4, 0, 2}),
                         .child = tk::make<tk::Column>({
                             .mainAxisSize = tk::MainAxisSize::min,
                             .children = {tile, tk::make<tk::SizedBox>({.height = 4.0}),
                                          tk::make<tk::Text>(
                                              {.data = look.word,
                                               .style = tk::TextStyle{.color = colors.textMuted,
                                                                      .fontSize = 10.5},
                                               .textAlign = tk::TextAlign::center,
                                               .softWrap = false,
                                               .overflow = tk::TextOverflow::ellipsis,
                                               .maxLines = 1})},
                         })}),
                }),
                .onTap =
                    [this] {
                        // The call and the handler are read from the props at the time of the tap,
                        // not captured at build, so the dialog opens with the chip's current data.
                        if (mounted())
                            showToolCallDialog(context(), view().props().call,
                                               view().props().onAction);
                    },
                .borderRadius = tk::BorderRadius::circular(8),
            }),
        });
}

namespace {

// Everything a chip and its dialog show of a call.
bool sameCall(const AgentToolUseBlock& a, const AgentToolUseBlock& b)
{
    // The quick comparisons come first. Because has_value() must agree here, a result in a means
    // one in b, and the lines below may read both.
    if (a.name != b.name || a.status != b.status || a.result.has_value() != b.result.has_value())
        return false;
    if (a.result &&
        (a.result->content != b.result->content || a.result->isError != b.result->isError ||
         a.result->imageBase64 != b.result->imageBase64))
        return false;
    // The id is not compared, since the row finds the earlier call by its id. A field that the
    // chip or the dialog begins to show must be added to this function, or the row would go on
    // using a chip with the old value.
    return a.input == b.input;
}

// Reuses the chip view of each call that has not changed since the last build and makes new ones
// for the rest. While a message streams and the row is rebuilt often, finished calls keep their
// chip object.
class ToolChipsRowState final : public tk::State<ToolChipsRow> {
public:
    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The chips kept from the last build call the row's newest handler.
        *m_handler = view().props().onAction;
        // Filled anew in each build, so calls that are gone from the props drop out instead of
        // piling up in m_kept.
        std::unordered_map<QString, Kept> kept;
        std::vector<tk::ViewPtr> chips;
        chips.reserve(view().props().calls.size());
        for (const AgentToolUseBlock& call : view().props().calls) {
            tk::ViewPtr chip;
            // Both conditions are needed: the id finds the earlier chip, and sameCall confirms
            // that it still shows the right data. A call that goes from running to success keeps
            // its id but gets a new chip.
            if (const auto found = m_kept.find(call.id);
                found != m_kept.end() && sameCall(found->second.call, call))
                chip = found->second.chip;
            else
                chip = tk::make<ToolChip>({.key = tk::valueKey(Value(call.id)),
                                           .call = call,
                                           .onAction = [handler = m_handler](const QString& a) {
                                               // Reads the shared handler when the action is sent,
                                               // so a reused chip reaches the handler of the row's
                                               // latest build. With an empty handler the result is
                                               // false and nothing is called.
                                               return *handler && (*handler)(a);
                                           }});
            // The chip is copied into the list before it is moved into the kept entry. In the
            // other order the list would receive an empty pointer.
            chips.push_back(chip);
            kept.insert_or_assign(call.id, Kept{call, std::move(chip)});
        }
        // Replaced after the loop, because the lookups above still need the entries of the last
        // build.
        m_kept = std::move(kept);
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 4, 12, 4}),
             .child = tk::make<tk::Wrap>(
                 {.spacing = 4.0, .runSpacing = 6.0, .children = std::move(chips)})});
    }

private:
    struct Kept {
        // A copy of the call that the chip was made from, which sameCall compares with the call of
        // the next build.
        AgentToolUseBlock call;
        tk::ViewPtr chip;
    };
    // Held through a shared pointer so that the chips' callbacks and this state see the same
    // handler, and so that a callback still held elsewhere stays valid after the row is gone. It
    // is created once and only its content changes.
    std::shared_ptr<ChatActionHandler> m_handler = std::make_shared<ChatActionHandler>();
    std::unordered_map<QString, Kept> m_kept;
};

} // namespace

std::unique_ptr<tk::StateBase> ToolChipsRow::createState() const
{
    return std::make_unique<ToolChipsRowState>();
}

tk::ViewPtr toolCallDetails(const QuorlColors& colors, const AgentToolUseBlock& call,
                            ChatActionHandler onAction)
{
    // The rows follow the order in which a call unfolds: name, input, result if there is one, and
    // the approval buttons while it waits.
    std::vector<tk::ViewPtr> rows;
    rows.push_back(
        tk::make<tk::SelectableText>({.text = tk::TextSpan{.text = call.name},
                                      .style = tk::TextStyle{.color = colors.textPrimary,
                                                             .fontFamily = kToolMonospace,
                                                             .fontSize = 13.0,
                                                             .fontWeight = 600}}));
    rows.push_back(sectionLabel(colors, u"INPUT"_qs, false));
    rows.push_back(monospaceBlock(toolInputJson(call.input), colors.textSecondary));
    if (call.result) {
        const AgentToolResultBlock& result = *call.result;
        // The error flag decides both the heading and its color, and below also the color of the
        // text.
        rows.push_back(
            sectionLabel(colors, result.isError ? u"ERROR"_qs : u"RESULT"_qs, result.isError));
        // The picture and the text are independent, so a result may show both, one of them or just
        // its heading.
        if (result.imageBase64)
            rows.push_back(toolResultImageView(result, 400.0));
        // Trimming serves the test alone. Text that is not blank is shown unchanged, with its
        // leading spaces.
        if (!result.content.trimmed().isEmpty())
            rows.push_back(
                monospaceBlock(result.content, result.isError ? colors.error : colors.textMuted));
    }
    // Offered solely in this state. With an empty handler ToolApprovalActions draws nothing, so no
    // test for one is needed here.
    if (call.status == AgentToolStatus::needsApproval)
        rows.push_back(tk::make<ToolApprovalActions>(
            {.toolName = call.name, .pattern = mcpServerPattern(call.name), .onAction = onAction}));
    return tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                 .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                 .children = std::move(rows)});
}

void showToolCallDialog(tk::BuildContext& context, const AgentToolUseBlock& call,
                        ChatActionHandler onAction)
{
    (void)tk::showDialog(
        context, EditorThemeScope::themedLike(context, [call, onAction](tk::BuildContext& inner) {
            // The call and the handler are captured by value, because the dialog stays open after
            // this function has returned. It therefore shows the call as it was when opened.
            // Colors are looked up through the dialog's own context.
            const QuorlColors& colors = chatColors(inner);
            // The box limits the dialog's width and height, and the scroll view inside lets a long
            // input or result be read within those limits.
            return tk::make<tk::Dialog>({
                .key = tk::valueKey(Value(u"tool-call-dialog"_qs)),
                .surface = {.backgroundColor = colors.backgroundSurface},
                .child = tk::make<tk::ConstrainedBox>({
                    .key = tk::valueKey(Value(u"tool-call-details"_qs)),
                    .constraints = tk::BoxConstraints{.maxWidth = kToolDialogMaxWidth,
                                                      .maxHeight = kToolDialogMaxHeight},
                    .child = tk::make<tk::SingleChildScrollView>(
                        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(16)),
                         .child = toolCallDetails(colors, call, onAction)}),
                }),
            });
        }));
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::TurningGlyph)
TK_DEFINE_VIEW_FACTORY(quorl::ChatActionChip)
TK_DEFINE_VIEW_FACTORY(quorl::ToolStatusBadge)
TK_DEFINE_VIEW_FACTORY(quorl::ToolApprovalActions)
TK_DEFINE_VIEW_FACTORY(quorl::ToolActivityLine)
TK_DEFINE_VIEW_FACTORY(quorl::ToolChip)
TK_DEFINE_VIEW_FACTORY(quorl::ToolChipsRow)
