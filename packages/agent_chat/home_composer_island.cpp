/*
 * Builds the prompt box from a controller it does not own and keeps the text field and the
 * controller's draft equal in both directions. Each direction writes only when the texts differ,
 * which ends the echo between the two listeners. Buttons, keys and chips do no work themselves:
 * they send action strings through act() to the services' handler, and the controller's change
 * notice then rebuilds the view. initState connects the listeners and debug hooks, and dispose
 * must take them down again because they point into this state or the controller.
 */
#include "agent_chat/home_composer_island.h"

#include "agent_chat/agent_notices.h"
#include "agent_chat/backend_picker.h"
#include "agent_chat/chat_debug_hooks.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_style.h"
#include "async/subscription.h"
#include "base/value_map.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "plugin_manager/agent_interface.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/text_field.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <QDesktopServices>

namespace quorl {

namespace {

// The field is three lines high when empty and grows with the text up to eight.
constexpr int kPromptMinLines = 3;
constexpr int kPromptMaxLines = 8;

// An attachment's chip: its name and a cross that removes it.
tk::ViewPtr attachmentChip(const QuorlColors& colors, const QString& name,
                           std::function<void()> onRemove, const QString& keyText)
{
    // The caller passes the remove action as the key text, so a chip keeps its identity when
    // others are added or removed around it. The cross's detector is opaque so that the padding
    // around the small icon takes taps as well.
    return tk::make<tk::Container>({
        .key = tk::valueKey(Value(keyText)),
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{8, 3, 4, 3}),
        .decoration = tk::BoxDecoration::make(
            {.color = colors.backgroundActive, .borderRadius = tk::BorderRadius::circular(10)}),
        .child = tk::make<tk::Row>({
            .mainAxisSize = tk::MainAxisSize::min,
            .children =
                {tk::make<tk::Text>(
                     {.data = u"📎 "_qs + name,
                      .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 11.0}}),
                 tk::make<tk::GestureDetector>({
                     .child = tk::make<tk::Padding>(
                         {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{4, 0, 2, 0}),
                          .child = tk::make<tk::Icon>({.icon = tk::IconData::material(u"close"_qs),
                                                       .size = 12.0,
                                                       .color = colors.textMuted})}),
                     .behavior = tk::HitTestBehavior::opaque,
                     .onTap = std::move(onRemove),
                 })},
        }),
    });
}

// Lives as long as the island is on screen. The typed text is held twice, here in m_draft for the
// field and in the controller as the draft; the notice, attachments, queue and send state are read
// from the controller on each build.
class HomeComposerIslandState final : public tk::State<HomeComposerIsland> {
public:
    void initState() override
    {
        const HomeComposerServices& services = view().props().services;
        m_controller = services.controller;
        // Without a controller nothing is connected and build() shows an empty box; the helpers
        // below rely on that and use m_controller unchecked.
        if (!m_controller)
            return;
        m_controllerChanged = m_controller->addListener([this] { onControllerChanged(); });
        // The draft is copied in before the field's listener is attached, so filling the box is
        // not taken for an edit.
        m_draft.setText(m_controller->draft());
        // When onControllerChanged puts the controller's draft into the field, this listener runs
        // with equal texts and stops there.
        m_draftEdited = m_draft.addListener([this] {
            if (m_controller && m_draft.text() != m_controller->draft())
                m_controller->setDraft(m_draft.text());
        });
        m_inputFocus = std::make_shared<tk::FocusNode>(tk::FocusNode::Options{
            .debugLabel = u"home composer"_qs,
            .onKeyEvent = [this](tk::FocusNode&,
                                 const tk::KeyEvent& event) { return onKey(event); },
        });
        // The hook's lambda keeps its own share of the agent, so the agent lives at least as long
        // as the hook does.
        const std::shared_ptr<AgentInterface> agent = m_controller->agent();
        registerChatDebugHooks({
            .server = services.debugControl,
            .backendId = [agent]() -> std::optional<QString> {
                return agent ? std::optional(agent->backendId()) : std::nullopt;
            },
            .attachments = services.attachments,
            .controller = m_controller,
            .pendingConsent = services.pendingConsent,
            .projectRoot = services.projectRoot,
            .switchBackend =
                [handle = services.handleAction](const QString& id) {
                    // Sends the same "agent-backend:" action as the picker in toolRow. The handler
                    // was copied into the lambda, so this hook does not reach through the state.
                    if (handle)
                        (void)handle(u"agent-backend:"_qs + id);
                },
            .surface = u"home"_qs,
        });
    }

    void didChangeDependencies() override
    {
        // Kept in a field because the helpers that build the rows choose their wording by it and
        // take no context.
        m_russian = EditorLocalizations::of(context()).isRussian();
    }

    void dispose() override
    {
        // Takes the same server and controller that initState registered with, which is how the
        // hooks are matched to this surface.
        removeChatDebugHooks(view().props().services.debugControl, m_controller);
        // Assigning an empty subscription ends the listening. Both lambdas capture this, and the
        // controller lives on after the state, so a listener left behind would call into a
        // destroyed object.
        m_controllerChanged = {};
        m_draftEdited = {};
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        if (!m_controller)
            return tk::make<tk::SizedBox>({});
        std::vector<tk::ViewPtr> column;
        // The notice and the chips return null when there is nothing to show, and their padding
        // goes with them, so no gap is left above the field.
        if (tk::ViewPtr notice = agentNotice())
            column.push_back(tk::make<tk::Padding>(
                {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 0, 0, 10}),
                 .child = std::move(notice)}));
        if (tk::ViewPtr chips = attachmentChips())
            column.push_back(std::move(chips));
        column.push_back(promptField());
        column.push_back(tk::make<tk::SizedBox>({.height = 12.0}));
        column.push_back(toolRow());
        return tk::make<ChatPanelScope>(
            {.controller = m_controller,
             .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                            .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                            .children = std::move(column)})});
    }

private:
    // False when there is no handler or when the handler did not take the action. The callers here
    // drop the answer, because what changed comes back through the controller's listener.
    bool act(const QString& action) const
    {
        const auto& handle = view().props().services.handleAction;
        return handle && handle(action);
    }

    // Enter sends (or, while the agent works and nothing is typed, stops it); Shift+Enter breaks
    // the line.
    tk::KeyEventResult onKey(const tk::KeyEvent& event)
    {
        // Only the press counts; otherwise releasing the same Enter would act a second time.
        if (event.kind != tk::KeyEventKind::down)
            return tk::KeyEventResult::ignored;
        const bool enter = event.logical == tk::LogicalKeyboardKey::enter ||
                           event.logical == tk::LogicalKeyboardKey::numpadEnter;
        if (!enter || (event.modifiers & tk::kShiftModifier))
            return tk::KeyEventResult::ignored;
        (void)act(sendAction());
        // Handled even if the action was refused, so a plain Enter is never passed on as
        // unhandled.
        return tk::KeyEventResult::handled;
    }

    QString sendAction() const
    {
        // Text made only of spaces counts as nothing typed: while a phase is set, "  " gives
        // "chat:cancel" and "ok" gives "chat:send". With no phase it is "chat:send" even for an
        // empty box.
        return m_controller->phase() && m_draft.text().trimmed().isEmpty() ? u"chat:cancel"_qs
                                                                           : u"chat:send"_qs;
    }

    void onControllerChanged()
    {
        // setState needs a mounted state, and a notice may arrive when this one is not.
        if (!mounted())
            return;
        // This is how the box empties after a send: the controller clears its draft and the field
        // follows. The comparison leaves the field alone when the notice only echoes what was just
        // typed.
        if (m_draft.text() != m_controller->draft())
            m_draft.setText(m_controller->draft());
        // Nothing is assigned because what changed lives in the controller; the call only asks for
        // a rebuild.
        setState([] {});
    }

    // Why the agent cannot take a prompt, with the way out that fits; none while it can.
    tk::ViewPtr agentNotice()
    {
        const HomeComposerServices& services = view().props().services;
        return agentNoticeView(m_controller->billingIssue(), m_controller->modelStatus(),
                               m_controller->agent(), services.billing.get(),
                               signInFrom(*this, services.signIn), [this] { openTopUp(); });
    }

    // The chat panel's top-up dialog; unlike the panel's, no log line.
    void openTopUp()
    {
        // The notice's button calls this later, so the context is used only while still mounted.
        if (mounted())
            showCreditsTopUpDialog(context(), view().props().services.billing);
    }

    tk::ViewPtr attachmentChips()
    {
        std::vector<tk::ViewPtr> chips;
        const ListRef attached = m_controller->attachments();
        for (const Value& row : *attached) {
            // A row that is not a map has no name or action to read, so it gets no chip.
            if (!row.isMap())
                continue;
            // The remove action is made by the controller; it is copied out of the row because the
            // tap happens long after this loop.
            const QString name = row.toMap()->value(Value(u"name"_qs)).toString();
            const QString action = row.toMap()->value(Value(u"removeAction"_qs)).toString();
            chips.push_back(attachmentChip(
                chatColors(context()), name, [this, action] { (void)act(action); }, action));
        }
        // Waiting messages follow the attachments in the same wrap as plain text, with nothing to
        // tap. The key is the message's id, so two messages with equal text stay apart.
        for (const QueuedChatMessage& queued : m_controller->queued())
            chips.push_back(tk::make<tk::Text>(
                {.key = tk::valueKey(Value(queued.id)),
                 .data = (m_russian ? u"В очереди: "_qs : u"Queued: "_qs) + queued.text,
                 .style =
                     tk::TextStyle{.color = chatColors(context()).textMuted, .fontSize = 11.0}}));
        if (chips.empty())
            return nullptr;
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 0, 0, 8}),
             .child = tk::make<tk::Wrap>(
                 {.spacing = 6.0, .runSpacing = 4.0, .children = std::move(chips)})});
    }

    tk::ViewPtr promptField()
    {
        // The fixed key lets the field keep its focus and cursor when the notice or the chips
        // above it come and go. The field borrows m_draft by pointer, so the controller object has
        // to stay a member of this state.
        return tk::make<tk::TextField>({
            .key = tk::valueKey(Value(u"home-composer-input"_qs)),
            .editable = {.controller = &m_draft,
                         .focusNode = m_inputFocus,
                         .style = tk::TextStyle{.color = chatColors(context()).textPrimary,
                                                .fontSize = 15.0},
                         .autofocus = true,
                         .maxLines = kPromptMaxLines,
                         .minLines = kPromptMinLines,
                         .cursorColor = chatColors(context()).primary},
            .decoration =
                tk::InputDecoration{.hintText =
                                        m_russian ? u"Спросите или опишите, что построить…"_qs
                                                  : u"Ask something, or describe what to build…"_qs,
                                    .border = tk::InputBorder::none()},
        });
    }

    // Attach and the back-end picker on the left, send (or stop) on the right.
    tk::ViewPtr toolRow()
    {
        std::vector<tk::ViewPtr> row{tk::make<tk::IconButton>({
            .key = tk::valueKey(Value(u"home-composer-attach"_qs)),
            .onPressed = [this] { (void)act(u"chat:attach"_qs); },
            .icon = tk::make<tk::Icon>({.icon = tk::IconData::material(u"attach_file"_qs)}),
            .color = chatColors(context()).textMuted,
            .tooltip = m_russian ? u"Прикрепить"_qs : u"Attach"_qs,
        })};
        const std::shared_ptr<AgentInterface>& agent = m_controller->agent();
        const auto& backends = view().props().services.backends;
        // The picker appears only with an agent, a list function and at least two back-ends; with
        // a single one there is nothing to choose.
        if (agent && backends) {
            const QStringList ids = backends();
            if (ids.size() > 1)
                row.push_back(tk::make<ChatBackendPicker>({
                    .key = tk::valueKey(Value(u"home-composer-backend"_qs)),
                    .active = agent->backendId(),
                    .backends = ids,
                    .onSelected =
                        [this](const QString& id) { (void)act(u"agent-backend:"_qs + id); },
                }));
        }
        row.push_back(tk::make<tk::Spacer>({}));
        // The value is captured by the button, so a tap does what the icon showed when it was
        // built. Here the controller's sendState() decides, while Enter goes through sendAction().
        const bool busy = m_controller->sendState() == u"cancel";
        row.push_back(tk::make<tk::IconButton>({
            .key =
                tk::valueKey(Value(busy ? u"home-composer-cancel"_qs : u"home-composer-send"_qs)),
            .onPressed = [this, busy] { (void)act(busy ? u"chat:cancel"_qs : u"chat:send"_qs); },
            .icon = tk::make<tk::Icon>(
                {.icon = tk::IconData::material(busy ? u"stop_circle"_qs : u"arrow_upward"_qs)}),
            .color = chatColors(context()).primary,
            .tooltip = busy ? (m_russian ? u"Остановить"_qs : u"Stop"_qs)
                            : (m_russian ? u"Отправить"_qs : u"Send"_qs),
        }));
        return tk::make<tk::Row>({.children = std::move(row)});
    }

    // Borrowed, and null when the services came without one.
    AgentChatPanelController* m_controller = nullptr;
    tk::TextEditingController m_draft;
    tk::FocusNodePtr m_inputFocus;
    // Both subscriptions hold lambdas that capture this and are emptied in dispose.
    Subscription m_controllerChanged;
    Subscription m_draftEdited;
    bool m_russian = false;
};

} // namespace

std::unique_ptr<tk::StateBase> HomeComposerIsland::createState() const
{
    return std::make_unique<HomeComposerIslandState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::HomeComposerIsland)
