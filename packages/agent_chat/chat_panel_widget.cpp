/*
 * Builds the chat panel: the message list or the terminal, live activity, notices and permission
 * cards, and a composer. Its state object joins an agent, a controller (lent or its own) and a
 * ChatSendPath; user input becomes action strings for one of them, and a controller notification
 * brings a rebuild. A panel bound to a host gives the host a bridge to its send path and draws no
 * composer itself. initState() wires everything and dispose() undoes it, dropping callbacks before
 * the objects they use. Work that awaits goes through a lifetime watch, since the panel can leave
 * the screen meanwhile.
 */
#include "agent_chat/chat_panel_widget.h"

#include "agent_chat/chat_media_refs.h"

#include "agent_chat/agent_log_writer.h"
#include "agent_chat/agent_notices.h"
#include "agent_chat/agent_status_view.h"
#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_blocks.h"
#include "agent_chat/chat_composer_surface.h"
#include "agent_chat/chat_debug_hooks.h"
#include "agent_chat/chat_image_store.h"
#include "agent_chat/chat_message_list.h"
#include "agent_chat/chat_message_surface.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_session_actions.h"
#include "agent_chat/chat_session_views.h"
#include "agent_chat/chat_style.h"
#include "agent_chat/image_gallery.h"
#include "agent_chat/mentionable_files.h"
#include "agent_chat/pasteboard_file.h"
#include "agent_chat/permission_card.h"
#include "agent_chat/tool_blocks.h"
#include "agent_chat/workspace_trust_dialog.h"
#include "async/worker.h"
#include "base/value_map.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/screenshot_saver.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/timer.h"
#include "plugin_manager/agent_backend_router.h"
#include "plugin_manager/agent_interface.h"
#include "terminal/terminal_model.h"
#include "terminal/terminal_text.h"
#include "terminal/terminal_view.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/scheduler/scheduler.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/text_field.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <QDesktopServices>
#include <QProcessEnvironment>
#include <QThreadPool>

namespace quorl {

namespace {

// Upper bound of the native field's height in lines; it starts at one.
constexpr int kComposerMaxLines = 8;

tk::ViewPtr smallText(const QString& text, tk::Color color)
{
    return tk::make<tk::Text>(
        {.data = text, .style = tk::TextStyle{.color = color, .fontSize = 11.0}});
}

// A row of the composer's chips: a label and the action a tap on its cross sends.
tk::ViewPtr chip(const QuorlColors& colors, const QString& label, std::function<void()> onRemove,
                 const QString& keyText)
{
    // The key is the caller's text, here the chip's own action, so a chip keeps its identity when
    // others before it go away.
    return tk::make<tk::Container>({
        .key = tk::valueKey(Value(keyText)),
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{8, 3, 4, 3}),
        .decoration = tk::BoxDecoration::make(
            {.color = colors.backgroundActive, .borderRadius = tk::BorderRadius::circular(10)}),
        .child = tk::make<tk::Row>({
            .mainAxisSize = tk::MainAxisSize::min,
            .children = {smallText(label, colors.textSecondary),
                         tk::make<tk::GestureDetector>({
                             .child = tk::make<tk::Padding>(
                                 {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{4, 0, 2, 0}),
                                  .child = tk::make<tk::Icon>(
                                      {.icon = tk::IconData::material(u"close"_qs),
                                       .size = 12.0,
                                       .color = colors.textMuted})}),
                             .behavior = tk::HitTestBehavior::opaque,
                             .onTap = std::move(onRemove),
                         })},
        }),
    });
}

// The modal question before an agent may work in a folder; pops true for "Allow".
class ChatPanelState final : public tk::State<ChatPanelWidget> {
public:
    void initState() override
    {
        // Agent, attachments and controller are taken once, here; most other services are read
        // from the props again at each use.
        const ChatPanelServices& services = view().props().services;
        m_agent = services.agent;
        m_attachments = services.attachments;
        // Without these two the controller stays null, and build() shows a plain text instead.
        // Methods that can run in that state test the pointers first.
        if (!m_agent || !m_attachments)
            return;
        (void)m_agent->ensureRunning(); // starts lazily; a failure leaves the panel usable
        // A lent controller belongs to its maker and outlives this use, so only a raw pointer is
        // kept. The panel's own one gets no credit balance, which leaves billing issues to the
        // sign-in state and the agent's snapshot.
        if (services.controller) {
            m_controller = services.controller;
        } else {
            m_ownController = std::make_unique<AgentChatPanelController>(
                m_agent, [] { return std::nullopt; }, signedInOr(services.isSignedIn));
            m_controller = m_ownController.get();
        }
        // A decider that is already installed keeps its place; this one just fills a gap.
        if (services.decideConsent && !m_controller->consentDecider)
            m_controller->consentDecider = services.decideConsent;
        // The controller is the panel's main source of rebuilds. The subscription is kept so that
        // dispose() can end it before a lent controller notifies again.
        m_controllerChanged = m_controller->addListener([this] { onControllerChanged(); });

        // The hooks below can be called after the panel is gone, so each that captures `this` asks
        // the watch first and touches the state after that; even mounted() is a read of this
        // object.
        ChatSendPath::Hooks hooks = services.hooks;
        const LifetimeWatch alive = m_lifetime.watch();
        hooks.onScreen = [this, alive] { return alive.alive() && mounted(); };
        hooks.rebuild = [this, alive] {
            if (alive.alive() && mounted())
                setState([] {});
        };
        hooks.showSnackBar = [this, alive](const QString& text, Duration shown) {
            if (alive.alive())
                showNote(text, shown);
        };
        hooks.russian = m_russian;
        hooks.scrollToBottom = [this, alive] {
            if (alive.alive())
                scrollToNewest();
        };
        hooks.askForTrust = [this, alive](QString folder) -> Task<bool> {
            if (!alive.alive() || !mounted())
                co_return false;
            // Nothing of the panel is touched after the await, so the answer can come back when
            // the state is already gone.
            auto asking = askForWorkspaceTrust(context(), std::move(folder), m_russian);
            co_return co_await std::move(asking);
        };
        bindCards();
        // Tool blocks in the message list send their actions straight to the controller, past the
        // composer's send path.
        m_registry = BlockRendererRegistry(
            chatToolRenderers(m_agent), genericToolRenderer([this](const QString& action) {
                return m_controller && m_controller->handleAction(action);
            }));
        // A bound panel leaves the controller the home chat's own send handler, which forwards
        // to the bridge.
        AgentChatPanelController::SendHandler hostHandler = m_controller->sendHandler;
        // Both are copied before the send path is made, because that is the point where the
        // controller's handler may change; a bound panel needs the former pair back.
        const void* hostHandlerOwner = m_controller->sendHandlerOwner;
        m_sendPath = std::make_unique<ChatSendPath>(m_agent, *m_controller, *m_attachments,
                                                    std::move(hooks));
        // The bound and the free panel part here. Bound, a text goes from the host's send handler
        // over the bridge to submit(); putting the host's handler back is what keeps that route in
        // place.
        if (services.onBindPanel) {
            m_controller->sendHandler = std::move(hostHandler);
            m_controller->sendHandlerOwner = hostHandlerOwner;
            services.onBindPanel(ChatPanelBridge{
                .send = [this, alive](QString text) -> Task<bool> {
                    // False tells the host that the text was not taken, so its draft returns
                    // instead of being lost with the panel.
                    if (!alive.alive() || !m_sendPath)
                        co_return false;
                    // The task is made while the panel is known to exist; the coroutine then just
                    // passes its result on.
                    auto submitting = m_sendPath->submit(std::move(text));
                    co_return co_await std::move(submitting);
                },
                .handleAction =
                    [this, alive](const QString& action) {
                        return alive.alive() && m_sendPath &&
                               m_sendPath->handleComposerAction(action);
                    },
            });
        }
        // Filled before the listener is attached, so taking over a draft is not reported back as
        // an edit.
        m_draft.setText(m_controller->draft());
        // One half of the draft's two-way tie; onControllerChanged() is the other. Both compare
        // first, which stops them from calling each other in a loop.
        m_draftEdited = m_draft.addListener([this] {
            if (m_controller && m_draft.text() != m_controller->draft())
                m_controller->setDraft(m_draft.text());
        });
        m_inputFocus = std::make_shared<tk::FocusNode>(tk::FocusNode::Options{
            .debugLabel = u"chat composer"_qs,
            .onKeyEvent = [this](tk::FocusNode&,
                                 const tk::KeyEvent& event) { return onComposerKey(event); },
        });
        // Coming back to the chat brings its context chips up to date; leaving it does nothing.
        m_focusChanged = m_inputFocus->addListener([this] {
            const bool focused = m_inputFocus->hasFocus();
            // Acts on the step from unfocused to focused; a notification that leaves the focus
            // where it was starts no refresh.
            if (focused && !m_hadFocus && m_sendPath)
                m_sendPath->scheduleContextRefresh();
            m_hadFocus = focused;
        });
        // Files dropped on the panel join the attachments; folders, pipes and the like do not.
        m_dropHandler = tk::Binding::current().addFileDropHandler(
            [this](const QStringList& paths, tk::Offset position) {
                // Drop positions are in window coordinates, so the panel checks its own area. The
                // answer is true just when at least one path was added.
                if (!mounted() || !contains(position))
                    return false;
                return m_attachments->addPaths(droppedFilePaths(paths)) > 0;
            });
        // Starts a listing on a worker thread and returns; the send path gets the names when it is
        // done.
        refreshMentionableFiles();
        (void)m_sendPath->refreshContext();
        // The callback holds the controller pointer, so the handle must be given back in dispose()
        // before the panel's own controller goes.
        if (services.images)
            m_imagesHandle = services.images->registerMessages(
                [controller = m_controller] { return controller->messages(); });
        // Loaded in the background: until the text arrives, the message list draws its native
        // tiles.
        if (services.messageScreen)
            (void)loadMessageScreen();
        if (services.noticeScreen)
            (void)loadNoticeScreen();
        // A terminal session may exist before the panel does; one that starts later is picked up
        // in onControllerChanged().
        wireSessionTerminal();
        restartAgentLog();
        // Each source gets its own subscription, and null entries are skipped. The send path is
        // tested because it can be gone before the last of them is.
        for (ChangeNotifier* changes : services.contextChanges) {
            if (changes)
                m_contextChanged.push_back(changes->addListener([this] {
                    if (m_sendPath)
                        m_sendPath->scheduleContextRefresh();
                }));
        }
        if (services.projectRootChanges)
            m_projectRootChanged =
                services.projectRootChanges->addListener([this] { restartAgentLog(); });
        // A bound panel leaves the debug hooks to others. dispose() tests the same service, so
        // what is registered here is removed there.
        if (!services.onBindPanel)
            registerChatDebugHooks({
                .server = services.debugControl,
                .backendId = [agent = m_agent]() -> std::optional<QString> {
                    return agent->backendId();
                },
                .attachments = m_attachments,
                .controller = m_controller,
                .pendingConsent = services.pendingConsent,
                .projectRoot = services.hooks.projectRoot,
                .switchBackend =
                    [this, alive](const QString& id) {
                        if (alive.alive())
                            switchBackend(id);
                    },
                .surface = u"studio"_qs,
            });
    }

    void didChangeDependencies() override
    {
        // The language is looked up here and not in initState(), so a change of the localizations
        // reaches the texts built later.
        m_russian = EditorLocalizations::of(context()).isRussian();
    }

    void dispose() override
    {
        // A note still on show must not fire its timer into a disposed state.
        m_noteTimer.cancel();
        // The host lets go of the bridge first, while the send path still exists, so no action is
        // routed into a half-closed panel.
        if (view().props().services.onBindPanel)
            view().props().services.onBindPanel(std::nullopt);
        else
            removeChatDebugHooks(view().props().services.debugControl, m_controller);
        // The subscriptions end before the send path, the terminal and the controller they call
        // into.
        m_projectRootChanged = {};
        m_contextChanged.clear();
        m_terminalOutput = {};
        if (m_agentLog)
            m_agentLog->dispose();
        m_controllerChanged = {};
        m_draftEdited = {};
        m_focusChanged = {};
        // The drop handler holds a bare `this` without a watch, so its removal here is what keeps
        // a later drop from reaching the dead state. Zero means it was not registered.
        if (m_dropHandler)
            tk::Binding::current().removeFileDropHandler(m_dropHandler);
        // The send path works on a reference to the controller, so it goes before the panel's own
        // controller is disposed.
        m_sendPath.reset();
        if (m_imagesHandle && view().props().services.images)
            view().props().services.images->unregisterMessages(m_imagesHandle);
        // A lent controller is left running, because its owner may show it in another panel.
        if (m_ownController)
            m_ownController->dispose();
        // From here the watches report the panel as gone, and tasks that are still awaiting stop
        // at their guard.
        m_lifetime.end();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // The case in which initState() gave up early; everything below may use both pointers
        // freely.
        if (!m_agent || !m_controller)
            return tk::make<tk::Center>(
                {.child = tk::make<tk::Text>(
                     {.data = QString::fromUtf16(kNoAgentText),
                      .style = tk::TextStyle{.color = chatColors(context).textMuted,
                                             .fontSize = 13.0}})});
        // The column is filled from top to bottom, and its order is the order on screen.
        const ChatPanelServices& services = view().props().services;
        // An embedded panel has no session bar of its own.
        std::vector<tk::ViewPtr> column =
            services.embedded ? std::vector<tk::ViewPtr>() : sessionViews();
        // The toggle alone is not enough: it can be on while the back-end has no session, and then
        // the messages stay.
        const bool terminalShown = m_terminal && m_controller->showsTerminal();
        // The flag is spent by the first build that shows the terminal, so later rebuilds do not
        // steal the focus. The request waits for the end of the frame, when the terminal view is
        // in the tree.
        if (terminalShown && std::exchange(m_focusTerminal, false))
            postFrame([this] { m_terminalFocus->requestFocus(); });
        if (terminalShown)
            column.push_back(tk::make<tk::Expanded>(
                {.child = tk::make<QuorlTerminalView>({
                     .model = m_terminal.get(),
                     .clipboardText =
                         [] {
                             // Without a clipboard the paste is empty text.
                             tk::Clipboard* clipboard = tk::Binding::current().clipboard();
                             return clipboard ? clipboard->text() : QString();
                         },
                     .focusNode = m_terminalFocus,
                 })}));
        else
            column.push_back(tk::make<tk::Expanded>(
                {.child = tk::make<ChatMessageList>({
                     .key = tk::valueKey(Value(u"chat-messages"_qs)),
                     .messages = m_controller->messages(),
                     .registry = &m_registry,
                     .scrollController = &m_scroll,
                     .expanded = m_controller->expandedBlocks(),
                     .onAction = [this](const QString& action) { return handleFeedAction(action); },
                     .cards = &m_cards,
                     .markup = m_messageScreen,
                     .phaseActive = m_controller->phase().has_value(),
                     .brand = chatAuthorBrandOf(m_agent->backendId()),
                     .userLabel = m_russian ? u"Вы"_qs : u"You"_qs,
                     .backendId = m_agent->backendId(),
                     .keyScope = m_messageKeyScope,
                     .media = mediaScanner(),
                     .mediaController = services.media,
                 })}));
        // Sits below the messages in both forms of the panel, and also under the terminal.
        column.push_back(tk::make<LiveActivityZone>({
            .phase = m_controller->phase(),
            .brand = agentBrandLabel(m_agent->backendId()),
            .subagents = m_controller->subagents(),
        }));
        if (!m_note.isEmpty())
            column.push_back(noteLine());
        // A bound panel ends here: the host has the composer and reaches this panel through the
        // bridge, so notice, permission card and input are left out.
        if (services.onBindPanel)
            return panelBody(std::move(column));
        // A null view means that nothing stands in the way of a prompt, and the column gets no
        // extra row.
        if (tk::ViewPtr notice = agentNotice())
            column.push_back(std::move(notice));
        // One request at a time, the oldest. The id in the key gives the next request a card of
        // its own instead of the state of the answered one.
        if (std::optional<AgentPermissionRequest> request = m_controller->pendingPermission())
            column.push_back(tk::make<PermissionRequestCard>({
                .key = tk::valueKey(Value(u"permission-"_qs + request->id)),
                .request = *request,
                .onAction =
                    [this](const QString& action) {
                        return m_controller && m_controller->handleAction(action);
                    },
            }));
        // The composer's screen is used when the services offer one; it can still fall back to the
        // native composer.
        column.push_back(services.composerScreen ? composerSurface() : composer());
        return panelBody(std::move(column));
    }

private:
    tk::ViewPtr panelBody(std::vector<tk::ViewPtr> column)
    {
        // Wraps what both forms of the panel share: the focus colour, the controller's scope and
        // the background.
        tk::ViewPtr body = tk::make<tk::Column>({.children = std::move(column)});
        // Free-standing and embedded, the chat is kept to a readable width in the middle: in 1200
        // px it takes 760 and leaves 220 on either side.
        if (view().props().services.embedded && !view().props().services.onBindPanel)
            body = tk::make<tk::Center>(
                {.child = tk::make<tk::ConstrainedBox>(
                     {.constraints = tk::BoxConstraints{.maxWidth = 760}, .child = body})});
        // The messages' texts are stops of Tab (the keys select in them): they show it.
        body = tk::make<tk::SelectableTextFocusColor>(
            {.color = chatColors(context()).shadowFocus, .child = std::move(body)});
        // Hands the controller to the views below without passing it through each of them. An
        // embedded panel stays transparent, so the host's background shows.
        return tk::make<ChatPanelScope>(
            {.controller = m_controller,
             .child =
                 tk::make<tk::Container>({.color = view().props().services.embedded
                                                       ? tk::Color::transparent()
                                                       : chatColors(context()).backgroundSurface,
                                          .child = std::move(body)})});
    }

    // The back-end's terminal session as a terminal model, made once per back-end: what the
    // person types goes to the session, the session's output to the screen.
    void wireSessionTerminal()
    {
        // Can be called as often as needed: with no session, or with a model in place, it does
        // nothing. Several callers rely on that and do not check first.
        const std::shared_ptr<TerminalSession> session =
            m_agent ? m_agent->terminalSession() : nullptr;
        if (!session || m_terminal)
            return;
        // The callbacks hold the agent and not the panel, and ask for the session at each call, so
        // typing goes to the current session and is dropped when there is none.
        const std::shared_ptr<AgentInterface> agent = m_agent;
        m_terminal = std::make_unique<TerminalModel>(
            [agent](const QByteArray& bytes) {
                if (const std::shared_ptr<TerminalSession> now = agent->terminalSession())
                    now->write(bytes);
            },
            [agent](int columns, int rows, int, int) {
                // The order turns round here: the model reports columns first, the session takes
                // rows first.
                if (const std::shared_ptr<TerminalSession> now = agent->terminalSession())
                    now->resize(rows, columns);
            });
        // Output that arrives while the terminal is hidden still goes into the model but costs no
        // rebuild.
        m_terminal->onChanged = [this] {
            if (mounted() && m_controller && m_controller->showsTerminal())
                setState([] {});
        };
        // Sized before the output is connected, so the first text meets a model that has its
        // dimensions.
        m_terminal->resize(400, 50);
        // The subscription feeds the model and is dropped ahead of it when the back-end changes;
        // the test inside covers a text that comes in between.
        m_terminalOutput = terminalText(session->output(), [this](const QString& text) {
            if (m_terminal)
                m_terminal->write(text);
        });
    }

    // Shows or hides the terminal; shown, it takes the keyboard.
    void toggleTerminal()
    {
        // The model has to exist before the toggle, or the next build would have no terminal to
        // show.
        wireSessionTerminal();
        m_controller->handleAction(u"chat:terminal:toggle"_qs);
        // Read after the toggle, so it holds the new state: showing asks for the keyboard, hiding
        // withdraws the request.
        m_focusTerminal = m_controller->showsTerminal();
    }

    // A new agent log for the open project, while the debug control switch is on.
    void restartAgentLog()
    {
        const ChatPanelServices& services = view().props().services;
        // The services may bring their own environment; otherwise the process's is used.
        const QProcessEnvironment environment = services.environment
                                                    ? services.environment()
                                                    : QProcessEnvironment::systemEnvironment();
        // With logging switched off, a change of project costs nothing more than this test.
        if (!m_agent || !AgentLogWriter::enabledIn(environment))
            return;
        // The previous writer is closed before its successor is created, so two of them do not
        // follow the agent's log at once.
        if (m_agentLog)
            m_agentLog->dispose();
        const std::optional<QString> root =
            services.hooks.projectRoot ? services.hooks.projectRoot() : std::nullopt;
        m_agentLog = std::make_unique<AgentLogWriter>();
        // The history goes in along with the stream, so the new log also holds what was said
        // before the panel opened.
        m_agentLog->startAutoLog(agentLogPath(root), m_agent->logStream(), m_agent->logHistory());
        // Tool calls may be missing at two levels, no provider or no stream, and the log then runs
        // without them.
        if (services.toolCalls)
            if (std::optional<Stream<ToolCallEvent>> calls = services.toolCalls())
                m_agentLog->attachToolCallStream(std::move(*calls));
    }

    // The composer's "agent-backend:" + id: the router makes another back-end active.
    void switchBackend(const QString& id)
    {
        // Two ways to switch: the window's own, or straight through the router. Both end in the
        // terminal change below, and a refusal in either leaves the current terminal untouched.
        if (const auto& select = view().props().services.selectBackend) {
            // The window's switch saves the choice; it refuses the active id and a plain agent.
            if (!select(id))
                return;
        } else {
            // A plain agent is no router and gives null here, so there is nothing to switch; the
            // active id is turned down as well, which spares a running terminal.
            auto router = std::dynamic_pointer_cast<AgentBackendRouter>(m_agent);
            if (!router || id == router->backendId())
                return;
            m_agent->logUiAction(u"ui"_qs, u"Agent backend → "_qs + id);
            // A failed switch is shown for four seconds, and the old back-end's terminal stays
            // usable.
            if (const Result<void> switched = router->setBackend(id); !switched) {
                showNote(switched.error().message, Duration::fromSeconds(4));
                return;
            }
        }
        // The terminal belongs to the back-end it came from.
        m_terminalOutput = {};
        m_terminal.reset();
        // A toggle, so it is sent just when the terminal is showing; the new back-end then starts
        // with its messages.
        if (m_controller->showsTerminal())
            m_controller->handleAction(u"chat:terminal:toggle"_qs);
        // Must follow the reset above, since wiring does nothing while a model exists.
        wireSessionTerminal();
        setState([] {});
    }

    ChatSessionActions sessionActions() const
    {
        // Put together anew for each use, so it carries the present controller and services and
        // nothing has to be kept in step.
        return ChatSessionActions{.agent = m_agent,
                                  .controller = m_controller,
                                  .attachments = m_attachments,
                                  .abandonPendingConsent =
                                      view().props().services.abandonPendingConsent};
    }

    // The bar, and under it the history while it is open (at most 320 px, scrolling).
    std::vector<tk::ViewPtr> sessionViews()
    {
        // Stays empty when no session is active or the active one has no title; what the bar shows
        // then is left to it.
        std::optional<QString> title;
        const std::optional<QString> active = m_controller->activeSessionId();
        for (const AgentChatSession& session : m_controller->sessions())
            if (active && session.id == *active && !session.title.isEmpty())
                title = session.title;
        std::vector<tk::ViewPtr> views{tk::make<ChatSessionBar>({
            .title = title,
            .onNewChat = [this] { sessionActions().newChat(); },
            .onToggleHistory =
                [this] { setState([this] { m_sessionListOpen = !m_sessionListOpen; }); },
            .historyOpen = m_sessionListOpen,
            .russian = m_russian,
        })};
        // Closed, the history is not built at all.
        if (!m_sessionListOpen)
            return views;
        views.push_back(tk::make<tk::ConstrainedBox>({
            .constraints = tk::BoxConstraints{.maxHeight = 320},
            .child = tk::make<ChatSessionList>({
                .key = tk::valueKey(Value(u"session-list"_qs)),
                .sessions = m_controller->sessions(),
                .activeSessionId = active,
                .onSelect =
                    [this](const QString& id) {
                        // Picking a chat also closes the history, while renaming, archiving and
                        // deleting leave it open.
                        sessionActions().select(id);
                        setState([this] { m_sessionListOpen = false; });
                    },
                .onRename = [this](const QString& id) { (void)renameSession(id); },
                .onArchive = [this](const QString& id) { sessionActions().archive(id); },
                .onUnarchive = [this](const QString& id) { sessionActions().unarchive(id); },
                .onDelete = [this](const QString& id) { (void)deleteSession(id); },
                .russian = m_russian,
            }),
        }));
        return views;
    }

    Task<> renameSession(QString id)
    {
        // The watch is taken before the dialog opens, because the panel can go away while the
        // question is on screen.
        const LifetimeWatch alive = m_lifetime.watch();
        auto asking = alive.guard(showRenameChatDialog(
            context(), ChatSessionActions::initialName(m_controller->sessions(), id), m_russian));
        // Two levels: the outer one is empty when the panel is gone, the inner one is the dialog's
        // own answer and is passed on as it is, so rename() has to deal with a missing name.
        const std::optional<std::optional<QString>> answer = co_await std::move(asking);
        if (answer)
            sessionActions().rename(id, *answer);
    }

    Task<> deleteSession(QString id)
    {
        const LifetimeWatch alive = m_lifetime.watch();
        auto asking = alive.guard(confirmChatDelete(context(), m_russian));
        const std::optional<bool> answer = co_await std::move(asking);
        // The answer goes on even when it is false; remove() gets the decision and not just a
        // confirmed request.
        if (answer)
            sessionActions().remove(id, *answer);
    }

    // The transcript's actions: a chat image opens the gallery, the rest go to the controller.
    // The media rows of a text, against the open project's folder as it is at each call.
    ChatMediaScanner mediaScanner() const
    {
        // Without a media service the scanner is empty, and texts are drawn without media rows.
        if (!view().props().services.media)
            return {};
        // Captures a copy of the callback and not the panel, so the list may keep the scanner. The
        // folder is asked for at each call; with none open, an empty path is passed.
        return [projectRoot = view().props().services.hooks.projectRoot](const QString& text) {
            const std::optional<QString> root = projectRoot ? projectRoot() : std::nullopt;
            return chatMediaRows(text, root.value_or(QString()));
        };
    }

    bool handleFeedAction(const QString& action)
    {
        // Image actions are caught first, because showing the gallery needs this panel's context,
        // which the controller does not have.
        if (const std::optional<QString> url = chatImagePathFromAction(action)) {
            (void)openChatImage(*url);
            return true;
        }
        return m_controller && m_controller->handleAction(action);
    }

    Task<> openChatImage(QString url)
    {
        // The local pointer keeps the store alive across the await, even if the services change
        // meanwhile.
        const std::shared_ptr<ChatImageStore> images = view().props().services.images;
        if (!images)
            co_return;
        const LifetimeWatch alive = m_lifetime.watch();
        auto reading = alive.guard(images->bytesFor(url));
        const std::optional<std::optional<QByteArray>> bytes = co_await std::move(reading);
        // The order counts: the outer test says whether the panel still exists, and just then may
        // mounted() be asked. No bytes or empty bytes open nothing.
        if (!bytes || !*bytes || (*bytes)->isEmpty() || !mounted())
            co_return;
        GalleryImage image{.bytes = **bytes, .caption = QString()};
        // The suggested file name is set when the store knows one for this image.
        if (const std::optional<QString> name = images->nameFor(url))
            image.saveName = *name;
        // The gallery gets a list of one, so the start index is 0.
        showImageGallery(context(), {std::move(image)}, 0, savePngToDisk);
    }

    Task<> loadMessageScreen()
    {
        const LifetimeWatch alive = m_lifetime.watch();
        // The guard turns the end of the panel into an empty result, which the next test catches
        // before the state is used.
        auto loading = alive.guard(view().props().services.messageScreen());
        const std::optional<std::optional<QString>> text = co_await std::move(loading);
        if (!text || !mounted())
            co_return;
        // Checked once: a screen that cannot be drawn gives one line, and every tile is native.
        const QString screen = text->value_or(QString());
        // Tested before it is stored, so m_messageScreen holds just a screen that can be drawn and
        // an empty text keeps the native tiles.
        if (const std::optional<QString> problem = chatMessageScreenProblem(screen)) {
            logChatMessageFallback(QString::fromUtf16(kChatMessageScreenPath), *problem);
            co_return;
        }
        setState([this, screen] { m_messageScreen = screen; });
    }

    // The notice's screen; the notice checks it each time it is built anew and falls back to
    // its native row.
    Task<> loadNoticeScreen()
    {
        const LifetimeWatch alive = m_lifetime.watch();
        auto loading = alive.guard(view().props().services.noticeScreen());
        const std::optional<std::optional<QString>> text = co_await std::move(loading);
        if (!text || !mounted())
            co_return;
        // A missing screen becomes an empty text here, and unlike the message screen it is stored
        // without a check.
        const QString screen = text->value_or(QString());
        setState([this, screen] { m_noticeScreen = screen; });
    }

    // The notice of why the agent cannot take a prompt, with the way out that fits the reason.
    tk::ViewPtr agentNotice()
    {
        const ChatPanelServices& services = view().props().services;
        // Worked out again at each build from the controller's present state, so the notice goes
        // away by itself once the reason does.
        return agentNoticeView(m_controller->billingIssue(), m_controller->modelStatus(), m_agent,
                               services.billing.get(), signInFrom(*this, services.signIn),
                               [this] { openTopUp(); }, m_noticeScreen);
    }

    void openTopUp()
    {
        // The notice's button may call back late, and a dialog needs a context that is still on
        // screen.
        if (!mounted())
            return;
        if (m_agent)
            m_agent->logUiAction(u"ui"_qs, u"Top-up opened from the chat notice"_qs);
        showCreditsTopUpDialog(context(), view().props().services.billing);
    }

    // The cards answer the agent directly, as the markup's "chat:" actions do through the
    // controller; a consent goes to the controller's gate.
    void bindCards()
    {
        // The handlers share ownership of the agent, so a card's answer reaches it without going
        // through the panel.
        const std::shared_ptr<AgentInterface> agent = m_agent;
        m_cards.pickOption = [agent](const QString& option) {
            (void)agent->answerPickerOption(option);
        };
        m_cards.answerText = [agent](const QString& text) { (void)agent->answerPickerText(text); };
        m_cards.pickOptions = [agent](const QStringList& options) {
            (void)agent->answerPickerMultiSelect(options);
        };
        m_cards.answerQuestions = [agent](const QStringList& answers) {
            (void)agent->answerQuestions(answers);
        };
        m_cards.approvePlan = [agent] { (void)agent->approvePlan(); };
        m_cards.refinePlan = [agent](const QString& feedback) {
            (void)agent->refinePlan(feedback);
        };
        // Goes through the action text so that the controller's installed decider is used:
        // approving "p4" sends "chat:consent:yes:p4", which calls the decider with "p4" and true.
        m_cards.decideConsent = [this](const QString& id, bool approved) {
            if (m_controller)
                m_controller->handleAction(
                    (approved ? u"chat:consent:yes:"_qs : u"chat:consent:no:"_qs) + id);
        };
    }

    void onControllerChanged()
    {
        // A lent controller can notify while this panel is not in the tree; setState() has no
        // place then.
        if (!mounted())
            return;
        // A session can start long after the panel opened, and this is where it gets its terminal.
        // Later notifications find the model in place and pass through.
        if (m_agent && m_agent->terminalSession())
            wireSessionTerminal();
        // Copied just when the texts differ. While the person types they are equal already, so the
        // field's text and caret are left alone.
        if (m_draft.text() != m_controller->draft())
            m_draft.setText(m_controller->draft());
        setState([] {});
    }

    tk::KeyEventResult onComposerKey(const tk::KeyEvent& event)
    {
        // The release of a key is ignored, so one press acts once.
        if (event.kind != tk::KeyEventKind::down)
            return tk::KeyEventResult::ignored;
        // Ctrl+V (Cmd+V on a Mac keyboard) looks for a file first, then pastes text.
        const bool paste =
            (event.modifiers & (tk::kControlModifier | tk::kMetaModifier)) &&
            (event.logical == std::uint64_t(u'v') || event.logical == std::uint64_t(u'V'));
        // With Shift held the combination is not taken over and goes on to the field.
        if (paste && !(event.modifiers & tk::kShiftModifier)) {
            (void)pasteIntoChat();
            // Reported as handled at once although the paste runs on: the field must not paste the
            // text a second time.
            return tk::KeyEventResult::handled;
        }
        const bool enter = event.logical == tk::LogicalKeyboardKey::enter ||
                           event.logical == tk::LogicalKeyboardKey::numpadEnter;
        // Shift+Enter is left to the field, where it can make a new line.
        if (!enter || (event.modifiers & tk::kShiftModifier))
            return tk::KeyEventResult::ignored;
        // Enter has two meanings while the agent works: with a blank draft it cancels the turn,
        // with text it sends, and the controller queues the prompt or hands it to its handler.
        // When idle it sends.
        m_controller->handleAction(m_controller->phase() && m_draft.text().trimmed().isEmpty()
                                       ? u"chat:cancel"_qs
                                       : u"chat:send"_qs);
        return tk::KeyEventResult::handled;
    }

    Task<> pasteIntoChat()
    {
        const LifetimeWatch alive = m_lifetime.watch();
        // Looking for a file can take time, so it is awaited; the text path below starts after it
        // has come back empty.
        auto reading = alive.guard(fileFromClipboard());
        const std::optional<std::optional<QString>> file = co_await std::move(reading);
        if (!file || !mounted())
            co_return;
        // A file wins over text on the same clipboard and joins the attachments; the draft stays
        // as it is.
        if (*file) {
            m_attachments->addPaths({**file});
            co_return;
        }
        tk::Clipboard* clipboard = tk::Binding::current().clipboard();
        const QString text = clipboard ? clipboard->text() : QString();
        if (text.isEmpty())
            co_return;
        // As a keyboard paste would: the text replaces the selection.
        const tk::TextEditingValue value = m_draft.value();
        // With no selection to go by, both ends lie behind the last character and the text is
        // appended.
        int start = int(value.text.size());
        int end = start;
        if (value.hasSelection()) {
            // A selection made backwards has its base after its extent, so the ends are sorted
            // before the text is cut.
            start = std::min(value.selectionBase, value.selectionExtent);
            end = std::max(value.selectionBase, value.selectionExtent);
        }
        tk::TextEditingValue next;
        // In "hello world" with 6 to 11 selected, pasting "you" gives "hello you" with the caret
        // at 9, right after the pasted text.
        next.text = value.text.left(start) + text + value.text.mid(end);
        next.selectionBase = next.selectionExtent = start + int(text.size());
        m_draft.setValue(next);
    }

    // Whether a window position lies on the panel.
    bool contains(tk::Offset position) const
    {
        // Before the first layout there is no box or no size, and a drop then counts as outside.
        auto* box = dynamic_cast<tk::RenderBox*>(context().findRenderObject());
        if (!box || !box->hasSize())
            return false;
        // The box knows its size in its own coordinates; it is moved into the window's, where the
        // drop position lies.
        return box->transformToRoot()
            .transformRect(tk::Rect::fromOffsetAndSize({}, box->size()))
            .contains(position);
    }

    // The list is drawn newest-first from the bottom: offset 0 shows the newest message.
    void scrollToNewest()
    {
        // Waits for the end of the frame, so a message added just now has been laid out before the
        // list moves.
        tk::Binding::current().scheduler().addPostFrameCallback(
            [this, alive = m_lifetime.watch()](Duration) {
                // While the terminal is on screen the list is not, and the scroll controller has
                // no position to move; the exact count covers that case.
                if (alive.alive() && m_scroll.positions().size() == 1)
                    m_scroll.animateTo(0, Duration::fromMilliseconds(200),
                                       tk::curveRef(tk::Curves::easeOut));
            });
    }

    void refreshMentionableFiles()
    {
        // The provider is optional; without it the listing is started with no root and
        // mentionableFiles() decides what that gives.
        const std::optional<QString> root = view().props().services.hooks.projectRoot
                                                ? view().props().services.hooks.projectRoot()
                                                : std::nullopt;
        (void)listMentionableFiles(root);
    }

    Task<> listMentionableFiles(std::optional<QString> root)
    {
        const LifetimeWatch alive = m_lifetime.watch();
        // Walking a project folder can be slow, so it runs on the thread pool. The job gets its
        // own copy of the root and nothing of the panel.
        auto listing = alive.guard(
            runOnWorker(*QThreadPool::globalInstance(), [root] { return mentionableFiles(root); }));
        std::optional<QStringList> files = co_await std::move(listing);
        // An empty result means that the panel went away during the listing, and the names are
        // dropped.
        if (files && m_sendPath)
            m_sendPath->setMentionableFiles(std::move(*files));
    }

    void showNote(const QString& text, Duration shown)
    {
        // Notes come from hooks and failed switches, which can report after the panel has left the
        // tree.
        if (!mounted())
            return;
        setState([&] { m_note = text; });
        // Clearing the text is what removes the line, since build() draws it just while it is not
        // empty. The timer is kept in a member so that dispose() can cancel it.
        m_noteTimer = Timer::singleShot(shown, [this] {
            if (mounted())
                setState([this] { m_note.clear(); });
        });
    }

    tk::ViewPtr noteLine() const
    {
        return tk::make<tk::Container>({
            .key = tk::valueKey(Value(u"chat-note"_qs)),
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 8, 12, 8}),
            .color = chatColors(context()).backgroundElevated,
            .width = tk::kInfinity,
            .child = tk::make<tk::Text>(
                {.data = m_note,
                 .style =
                     tk::TextStyle{.color = chatColors(context()).textPrimary, .fontSize = 12.0}}),
        });
    }

    // The attach button, the field, the terminal toggle (when the back-end has a terminal) and
    // send.
    std::vector<tk::ViewPtr> composerRow(tk::ViewPtr attach, tk::ViewPtr field, tk::ViewPtr action)
    {
        std::vector<tk::ViewPtr> row{std::move(attach), tk::make<tk::Expanded>({.child = field})};
        // hasTerminal() also asks the conversation gate, so the button disappears together with
        // the conversation.
        if (m_controller->hasTerminal())
            row.push_back(tk::make<tk::IconButton>({
                .key = tk::valueKey(Value(u"chat-terminal-toggle"_qs)),
                .onPressed = [this] { toggleTerminal(); },
                .icon = tk::make<tk::Icon>({.icon = tk::IconData::material(u"terminal"_qs)}),
                .color = m_controller->showsTerminal() ? chatColors(context()).primary
                                                       : chatColors(context()).textMuted,
                .tooltip = m_russian ? u"Терминал"_qs : u"Terminal"_qs,
            }));
        row.push_back(std::move(action));
        return row;
    }

    // The composer drawn by its screen; pasted files join the attachments.
    tk::ViewPtr composerSurface()
    {
        const ChatPanelServices& services = view().props().services;
        ChromeImportLoader imports = services.composerImports;
        if (!imports)
            imports = [](QString) -> Task<std::optional<QString>> { co_return std::nullopt; };
        // Pasting a file is handled around the drawn composer, because onComposerKey() belongs to
        // the native field alone.
        return tk::make<ChatPasteScope>({
            .key = tk::valueKey(Value(u"chat-composer"_qs)),
            .onFile =
                [attachments = m_attachments](const QString& path) {
                    // Holds the attachments and not the panel, so the callback does not depend on
                    // this state.
                    attachments->addPaths({path});
                },
            // Coming back to the composer brings its context chips up to date, as the native
            // field's focus listener does; the node itself never takes the focus.
            .child = tk::make<tk::Focus>({
                .child = tk::make<ChatComposerSurface>({
                    .load = services.composerScreen,
                    .importLoader = std::move(imports),
                    .onAction =
                        [this](const QString& action) { return handleComposerAction(action); },
                    .nativeComposer = [this](tk::BuildContext&) { return composer(); },
                    .russian = m_russian,
                }),
                .onFocusChange =
                    [this](bool focused) {
                        // Acts on gaining the focus; losing it has no effect, as with the native
                        // field.
                        if (focused && m_sendPath)
                            m_sendPath->scheduleContextRefresh();
                    },
                .canRequestFocus = false,
                .skipTraversal = true,
                .debugLabel = u"chat composer screen"_qs,
            }),
        });
    }

    // The screen's actions; the terminal switch also wires and focuses the terminal.
    bool handleComposerAction(const QString& action)
    {
        // Actions may arrive from the drawn screen at odd times; without these two there is nobody
        // to take them.
        if (!m_controller || !m_sendPath)
            return false;
        // Caught ahead of the send path: the controller could flip the flag, but just the panel
        // can create the terminal model and give it the keyboard.
        if (action == u"chat:terminal:toggle") {
            toggleTerminal();
            setState([] {});
            return true;
        }
        if (action.startsWith(u"agent-backend:")) {
            // The id is what follows the prefix; the length is taken from the same text, so the
            // two cannot drift apart.
            switchBackend(action.mid(QStringView(u"agent-backend:").size()));
            return true;
        }
        // The rest is left to the send path, whose answer says whether the action was known.
        return m_sendPath->handleComposerAction(action);
    }

    tk::ViewPtr composer()
    {
        // Context chips and attachments share one wrapping line, context first.
        std::vector<tk::ViewPtr> chips;
        const ListRef contextChips = m_controller->contextChips();
        for (const Value& row : *contextChips) {
            // The rows are loose values; one that is not a map is passed over instead of spoiling
            // the composer.
            if (!row.isMap())
                continue;
            const QString label = row.toMap()->value(Value(u"label"_qs)).toString();
            const QString action = row.toMap()->value(Value(u"dismissAction"_qs)).toString();
            // The row's own action serves as the chip's key and as what its cross sends, so the
            // view need not know what kind of row it is.
            chips.push_back(chip(
                chatColors(context()), label,
                [this, action] { m_sendPath->handleComposerAction(action); }, action));
        }
        const ListRef attached = m_controller->attachments();
        for (const Value& row : *attached) {
            if (!row.isMap())
                continue;
            // Attachments use other field names than context chips, `name` and `removeAction`, but
            // end in the same kind of chip.
            const QString name = row.toMap()->value(Value(u"name"_qs)).toString();
            const QString action = row.toMap()->value(Value(u"removeAction"_qs)).toString();
            chips.push_back(chip(
                chatColors(context()), u"📎 "_qs + name,
                [this, action] { m_sendPath->handleComposerAction(action); }, action));
        }
        std::vector<tk::ViewPtr> rows;
        // Prompts that wait are listed above the field in sending order; the message id as key
        // keeps a line's identity when the head leaves the queue.
        for (const QueuedChatMessage& queued : m_controller->queued())
            rows.push_back(tk::make<tk::Padding>(
                {.key = tk::valueKey(Value(queued.id)),
                 .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{4, 2, 4, 2}),
                 .child = smallText((m_russian ? u"В очереди: "_qs : u"Queued: "_qs) + queued.text,
                                    chatColors(context()).textMuted)}));
        if (!chips.empty())
            rows.push_back(tk::make<tk::Padding>(
                {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 0, 0, 6}),
                 .child = tk::make<tk::Wrap>(
                     {.spacing = 6.0, .runSpacing = 4.0, .children = std::move(chips)})}));
        // Just "cancel" turns the button into a stop. A blocked state keeps the send arrow, and
        // the controller's send() then returns with the draft untouched.
        const bool busy = m_controller->sendState() == u"cancel";
        // The field edits m_draft, whose listener carries the text to the controller. It shares
        // m_inputFocus with the key handler, which sees Enter and paste.
        tk::ViewPtr field = tk::make<tk::TextField>({
            .key = tk::valueKey(Value(u"chat-input"_qs)),
            .editable = {.controller = &m_draft,
                         .focusNode = m_inputFocus,
                         .style = tk::TextStyle{.color = chatColors(context()).textPrimary,
                                                .fontSize = 13.0},
                         .autofocus = true,
                         .maxLines = kComposerMaxLines,
                         .minLines = 1,
                         .cursorColor = chatColors(context()).primary},
            .decoration = tk::InputDecoration{.hintText = m_russian ? u"Напишите агенту…"_qs
                                                                    : u"Message the agent…"_qs,
                                              .border = tk::InputBorder::none()},
        });
        tk::ViewPtr action = tk::make<tk::IconButton>({
            .key = tk::valueKey(Value(busy ? u"chat-cancel"_qs : u"chat-send"_qs)),
            .onPressed =
                [this, busy] {
                    // Uses the state the button was drawn with, so a tap does what its icon shows
                    // even if the turn has just ended.
                    m_controller->handleAction(busy ? u"chat:cancel"_qs : u"chat:send"_qs);
                },
            .icon = tk::make<tk::Icon>(
                {.icon = tk::IconData::material(busy ? u"stop_circle"_qs : u"arrow_upward"_qs)}),
            .color = chatColors(context()).primary,
        });
        tk::ViewPtr attach = tk::make<tk::IconButton>({
            .key = tk::valueKey(Value(u"chat-attach"_qs)),
            .onPressed = [this] { m_sendPath->handleComposerAction(u"chat:attach"_qs); },
            .icon = tk::make<tk::Icon>({.icon = tk::IconData::material(u"attach_file"_qs)}),
            .color = chatColors(context()).textMuted,
        });
        // Aligned to the lower edge, so the buttons stay beside the last line when the field
        // grows.
        rows.push_back(tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 4, 4, 4}),
            .decoration = tk::BoxDecoration::make(
                {.color = chatColors(context()).backgroundElevated,
                 .border = tk::Border::all(tk::BorderSide{.color = chatColors(context()).border}),
                 .borderRadius = tk::BorderRadius::circular(14)}),
            .child = tk::make<tk::Row>({.crossAxisAlignment = tk::CrossAxisAlignment::end,
                                        .children = composerRow(attach, field, action)}),
        }));
        // From top to bottom: waiting prompts, chips, input row. The column takes no more height
        // than they need, which leaves the rest to the messages.
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(10)),
             .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                            .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = std::move(rows)})});
    }

    std::shared_ptr<AgentInterface> m_agent;
    std::shared_ptr<AttachmentController> m_attachments;
    // Set just when the services lend no controller.
    std::unique_ptr<AgentChatPanelController> m_ownController;
    // Points to the lent controller or to the own one above; null when there is no agent or no
    // attachment controller.
    AgentChatPanelController* m_controller = nullptr;
    // Made after the controller and released before it, since it refers to it.
    std::unique_ptr<ChatSendPath> m_sendPath;
    BlockRendererRegistry m_registry;
    // Passed to the message list by address, so it has to live as long as the state does.
    ChatCardHandlers m_cards;
    tk::ScrollController m_scroll;
    // The field's own text, kept equal to the controller's draft by the two listeners.
    tk::TextEditingController m_draft;
    tk::FocusNodePtr m_inputFocus;
    Subscription m_controllerChanged;
    Subscription m_draftEdited;
    Subscription m_focusChanged;
    // Needed to remove the handler again; zero stands for none.
    std::uint64_t m_dropHandler = 0;
    // The focus as last seen, so that gaining it can be told from keeping it.
    bool m_hadFocus = false;
    QString m_note;
    Timer m_noteTimer;
    bool m_russian = false;
    // The message screen's text once loaded and drawable; empty: native tiles.
    QString m_messageScreen;
    QString m_noticeScreen;
    int m_imagesHandle = 0;
    bool m_sessionListOpen = false;
    // Present just while logging is enabled; replaced when the project changes.
    std::unique_ptr<AgentLogWriter> m_agentLog;
    // Made for one back-end and dropped on a switch; the terminal view gets it as a bare pointer.
    std::unique_ptr<TerminalModel> m_terminal;
    // The terminal takes the keyboard once it is on screen.
    bool m_focusTerminal = false;
    // One node for the panel's whole life, so the focus request works whichever terminal model is
    // current.
    tk::FocusNodePtr m_terminalFocus =
        std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"chat terminal"_qs});
    // Ends the flow of output when it is assigned an empty subscription, which happens before the
    // model is dropped.
    Subscription m_terminalOutput;
    Subscription m_projectRootChanged;
    std::vector<Subscription> m_contextChanged;
    // This panel's own, for its tiles' window-wide keys.
    const QString m_messageKeyScope = QString::number(quintptr(this), 16);
    // Source of the watches that callbacks and tasks carry; ended by hand at the close of
    // dispose().
    LifetimeToken m_lifetime;
};

} // namespace

std::unique_ptr<tk::StateBase> ChatPanelWidget::createState() const
{
    return std::make_unique<ChatPanelState>();
}

tk::ViewPtr makeChatPanelWidget(ChatPanelServices services)
{
    // The fixed key lets a rebuild of the host find the same panel state again, so draft, terminal
    // and scroll position survive it.
    return tk::make<ChatPanelWidget>(
        {.key = tk::valueKey(Value(u"chat-panel"_qs)), .services = std::move(services)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ChatPanelWidget)
