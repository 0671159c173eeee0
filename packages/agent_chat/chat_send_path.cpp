/*
 * Carries a message from the composer to the agent and keeps the context chips in step with the
 * editor. A submitted text passes the billing and trust checks, then runs as a slash command,
 * joins the controller's queue or is delivered; the dispatcher installed in the controller leads
 * to dispatch, which gathers fresh context for that one message. The chips come from the same
 * gathering, run in the background, and share the dismissed set with dispatch. Because the panel
 * may close during any await, coroutines hold a lifetime watch and check it before they touch
 * members again.
 */
#include "agent_chat/chat_send_path.h"

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/path_text.h"
#include "agent_chat/slash_commands.h"
#include "agent_chat/time_limit.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "editor_core/workspace_trust_store.h"
#include "plugin_manager/agent_interface.h"

#include <QLocale>

namespace quorl {

using namespace value_fields;

namespace {

constexpr int kSnippetLines = 10;
constexpr int kSnippetChars = 500;
constexpr int kLoggedPromptChars = 60;

const QString kNotSentEnglish = QStringLiteral(
    "The agent has not been allowed into this folder, so the message was not sent. Send it again "
    "to be asked once more.");
const QString kNotSentRussian = QStringLiteral(
    "Агент не допущен в эту папку, поэтому сообщение не отправлено. Отправьте ещё раз, чтобы "
    "вопрос повторился.");

// A missing or unusable number counts as 0, so a selection without line fields still gives a
// range, 0-0.
int intField(const ValueMap& map, QStringView key)
{
    return saturatedInt(field(map, key)).value_or(0);
}

// Turns an entry of the preview's problem lists into its text.
QString problemText(const Value& value)
{
    return value.isString() ? value.toString() : valueToText(value);
}

} // namespace

ChatEditorReads::~ChatEditorReads() = default;

ChatSendPath::ChatSendPath(std::shared_ptr<AgentInterface> agent,
                           AgentChatPanelController& controller, AttachmentController& attachments,
                           Hooks hooks, ChatSendLimits limits)
    : m_agent(std::move(agent))
    , m_controller(controller)
    , m_attachments(attachments)
    , m_hooks(std::move(hooks))
    , m_limits(limits)
    , m_contextDebouncer(limits.refreshDebounce)
{
    // The handlers live in the controller, which the host may keep longer than this object, so
    // each call checks the watch before it uses the captured pointer.
    const LifetimeWatch alive = m_lifetime.watch();
    m_controller.sendHandler = [this, alive](QString text) -> Task<bool> {
        if (!alive.alive())
            co_return false;
        auto submitting = submit(std::move(text));
        co_return co_await std::move(submitting);
    };
    // The owner mark lets the destructor tell its own handler from one that a later send path has
    // put in the same controller.
    m_controller.sendHandlerOwner = this;
    m_controller.queueDispatcher = [this, alive](QueuedChatMessage message) -> Task<Result<void>> {
        if (!alive.alive())
            co_return fail(u"chat.gone"_qs, u"the chat panel is closed"_qs);
        auto dispatching = dispatch(message.text, message.attachments);
        co_return co_await std::move(dispatching);
    };
    m_controller.queueDispatcherOwner = this;
    // Each row's remove action holds an index into the attachment list, so the rows must be
    // published anew whenever the list changes.
    m_attachmentsChanged = m_attachments.addListener([this] {
        rebuild();
        publishComposerRows();
    });
}

// Clearing without the owner checks would disconnect a newer send path that took over the same
// controller before this one was destroyed. The two handlers are checked apart, since each has its
// own owner.
ChatSendPath::~ChatSendPath()
{
    if (m_controller.sendHandlerOwner == this) {
        m_controller.sendHandler = {};
        m_controller.sendHandlerOwner = nullptr;
    }
    if (m_controller.queueDispatcherOwner == this) {
        m_controller.queueDispatcher = {};
        m_controller.queueDispatcherOwner = nullptr;
    }
}

// ---- Sending

Task<bool> ChatSendPath::submit(QString text)
{
    // Trimming comes first, so blank text alone is refused, while blank text with an attachment
    // goes on as an empty message.
    text = text.trimmed();
    if ((text.isEmpty() && m_attachments.attachments().empty()) || !m_agent)
        co_return false;
    if (m_controller.billingIssue())
        co_return false;
    const LifetimeWatch alive = m_lifetime.watch();
    // The trust check stands before both slash commands and attachments: a refused send runs no
    // command and leaves the staged files where they are. An empty result means the panel went
    // away while the question was open.
    auto gate = alive.guard(ensureWorkspaceTrusted());
    const std::optional<bool> trusted = co_await std::move(gate);
    if (!trusted || !*trusted)
        co_return false;

    // Commands are handled before the busy check, so they run at once instead of waiting in the
    // queue, and staged attachments stay for the next message. A word that is no local command
    // goes to the agent whole.
    if (text.startsWith(u'/')) {
        rebuild();
        if (const LocalSlashCommand* local = findLocalSlashCommand(slashCommandWord(text)))
            local->handler(*this);
        else
            (void)m_agent->sendSlashCommand(text); // not awaited; its failure is the agent's
        co_return true;
    }

    // Taking the attachments empties the stage only now, when the message is sure to be queued or
    // delivered unless the panel closes.
    auto taking = alive.guard(m_attachments.takeAll());
    std::optional<std::vector<AttachmentRef>> staged = co_await std::move(taking);
    if (!staged)
        co_return false;
    if (m_controller.phase()) {
        // Counted before the move, since the list is not to be read after it has been handed to
        // the queue.
        const auto files = staged->size();
        m_controller.enqueue(text, std::move(*staged));
        logUi(u"Queued (agent busy, len="_qs + QString::number(text.size()) + u", files="_qs +
              QString::number(files) + u')');
        co_return true;
    }
    auto delivering = m_controller.deliver(text, std::move(*staged));
    co_await std::move(delivering);
    co_return true;
}

Task<Result<void>> ChatSendPath::dispatch(QString text, std::vector<AttachmentRef> attachments)
{
    // Only the logged text is shortened: a prompt of 75 characters is logged with len=75, its
    // first 60 characters and an ellipsis, and is sent whole.
    const QString shown =
        text.size() <= kLoggedPromptChars ? text : text.left(kLoggedPromptChars) + u"…"_qs;
    logUi(u"Send (len="_qs + QString::number(text.size()) + u", files="_qs +
          QString::number(attachments.size()) + u"): "_qs + shown);

    const LifetimeWatch alive = m_lifetime.watch();
    auto gathering = alive.guard(withTimeLimit(gatherContext(), m_limits.gatherTotal));
    // The three layers are, from the outside: the panel is gone, the time limit ran out, there is
    // no context. Only the first stops the send; the other two both become a message without
    // context, so a slow editor cannot hold a prompt back.
    const std::optional<std::optional<std::optional<AgentMessageContext>>> gathered =
        co_await std::move(gathering);
    if (!gathered)
        co_return fail(u"chat.gone"_qs, u"the chat panel is closed"_qs);
    std::optional<AgentMessageContext> context = gathered->value_or(std::nullopt);
    if (context)
        context = applyDismissed(*context, m_dismissedChips);
    // Attachments need a context to travel in, so an empty one is made when nothing was gathered.
    if (!attachments.empty())
        context = context.value_or(AgentMessageContext()).copyWith(attachments);

    // A copy of the pointer keeps the agent alive through the await, even if the panel and this
    // object go first.
    std::shared_ptr<AgentInterface> agent = m_agent;
    if (!agent)
        co_return Result<void>();
    auto sending = agent->sendMessage(text, std::move(context));
    Result<void> sent = co_await std::move(sending);
    // After a failed send the dismissed chips stay dismissed, so another try leaves out the same
    // parts. The lifetime check must come before any member is used below.
    if (!sent || !alive.alive())
        co_return sent;
    if (onScreen()) {
        m_dismissedChips.clear();
        rebuild();
    }
    if (m_hooks.scrollToBottom)
        m_hooks.scrollToBottom();
    (void)refreshContext();
    co_return sent;
}

Task<bool> ChatSendPath::ensureWorkspaceTrusted()
{
    // Without a project folder or a trust store there is nothing to ask about, and the send goes
    // on.
    const std::optional<QString> root = m_hooks.projectRoot ? m_hooks.projectRoot() : std::nullopt;
    if (!root || root->isEmpty() || !m_hooks.trustStore)
        co_return true;
    WorkspaceTrustStore& store = *m_hooks.trustStore;
    const WorkspaceTrustAction action = trustActionForOpenProject(store, *root);
    // Only "ask" leads to the question. With Claude as the active back-end, the stored decision is
    // also handed on to it, and logged when that was done.
    if (action != WorkspaceTrustAction::ask) {
        if (activeBackendId() == u"claude" && tellClaudeAboutTrust(store, *root))
            logUi(u"Workspace trust for "_qs + *root + u" passed on to Claude Code"_qs);
        co_return true;
    }
    // With no screen or no way to ask, the send is held, not let through.
    if (!onScreen() || !m_hooks.askForTrust)
        co_return false;
    logUi(u"Workspace trust asked for "_qs + *root);
    const LifetimeWatch alive = m_lifetime.watch();
    auto asking = alive.guard(m_hooks.askForTrust(*root));
    const std::optional<bool> allowed = co_await std::move(asking);
    if (!allowed)
        co_return false; // the panel is gone
    if (*allowed) {
        recordWorkspaceTrust(store, *root, [this](const QString& line) { logUi(line); });
        co_return true;
    }
    if (!onScreen())
        co_return false;
    logUi(u"Workspace not trusted — send held"_qs);
    snack(m_hooks.russian ? kNotSentRussian : kNotSentEnglish, Duration::fromSeconds(6));
    co_return false;
}

// ---- Context

Task<std::optional<Value>> ChatSendPath::safeRead(Task<Result<Value>> read, Duration limit)
{
    // Timeout, failure and a result that is not a map all end as none, so one bad read costs only
    // its own part of the context, and callers may use toMap() unchecked. Being static, it needs
    // no lifetime check.
    auto reading = withTimeLimit(std::move(read), limit);
    std::optional<Result<Value>> value = co_await std::move(reading);
    if (!value || !*value || !(*value)->isMap())
        co_return std::nullopt;
    co_return std::move(**value);
}

// The reads run one after another, so their limits add up: by default 1200 + 600 + 600 = 2400 ms,
// inside the 3000 ms that dispatch allows for the whole. Each part is filled in only if its read
// succeeded.
Task<std::optional<AgentMessageContext>> ChatSendPath::gatherContext()
{
    std::optional<WorkspaceContext> workspace =
        m_hooks.workspace ? m_hooks.workspace() : std::nullopt;
    std::shared_ptr<ChatEditorReads> reads = m_hooks.editorReads;
    if (!reads) {
        if (workspace && !workspace->isEmpty()) {
            AgentMessageContext only;
            only.workspace = std::move(workspace);
            co_return only;
        }
        co_return std::nullopt;
    }
    // The panel may close while the reads run: what comes after an await is taken from here.
    const LifetimeWatch alive = m_lifetime.watch();
    const ChatSendLimits limits = m_limits;
    AgentMessageContext context;
    context.workspace = std::move(workspace);

    auto inspecting = safeRead(reads->inspectState(), limits.previewSelection);
    const std::optional<Value> inspect = co_await std::move(inspecting);
    if (inspect) {
        const Value selection = field(*inspect->toMap(), u"selection");
        if (selection.isMap()) {
            if (auto picked = PreviewSelectionContext::fromInspectState(selection))
                context.previewSelection = std::move(*picked);
        }
    }

    auto editing = safeRead(reads->getActiveEditor(), limits.activeEditor);
    const std::optional<Value> editor = co_await std::move(editing);
    std::optional<QString> activePath;
    const ValueMap* activeFile = editor ? mapOf(field(*editor->toMap(), u"activeFile")) : nullptr;
    if (activeFile) {
        if (auto path = nonEmptyTextOf(field(*activeFile, u"path")))
            activePath = std::move(path);
    }

    // The read above may have outlasted the panel, and the hooks are members, so they are used
    // only while it lives.
    if (alive.alive() && m_hooks.diagnosticLines) {
        const QStringList lines = m_hooks.diagnosticLines();
        if (!lines.isEmpty())
            context.diagnostics = lines;
    }

    // A code selection is kept only with a path, since it names the file it was taken from.
    if (activePath) {
        context.activeTabPath = activePath;
        if (const ValueMap* selection = mapOf(field(*activeFile, u"selection"))) {
            context.codeSelection = CodeSelectionContext{
                *activePath, intField(*selection, u"startLine"), intField(*selection, u"endLine"),
                truncateSnippet(textOf(field(*selection, u"text")))};
        }
    }

    auto previewing = safeRead(reads->getPreviewState(), limits.previewState);
    const std::optional<Value> preview = co_await std::move(previewing);
    // A state that carries an error describes no preview, so neither its source nor its problems
    // are taken.
    if (preview && field(*preview->toMap(), u"error").isNull()) {
        context.previewSource = PreviewSourceContext::fromPreviewState(*preview);
        context.previewErrors = previewProblemsFrom(*preview);
    }

    // No await follows, so this one check covers every use of the hooks and the agent below.
    if (!alive.alive())
        co_return std::nullopt;
    const QString localeName = m_hooks.localeName ? m_hooks.localeName() : QLocale::system().name();
    context.locale = agentLanguageCode(localeName);

    if (m_agent) {
        const QString code = context.codeSelection
                                 ? QString::number(context.codeSelection->startLine) + u'-' +
                                       QString::number(context.codeSelection->endLine)
                                 : u"-"_qs;
        const QString source = context.previewSource && context.previewSource->source
                                   ? *context.previewSource->source
                                   : u"-"_qs;
        m_agent->logUiAction(
            u"context"_qs,
            u"gathered preview="_qs +
                (context.previewSelection ? context.previewSelection->name : u"-"_qs) +
                u" code="_qs + code + u" tab="_qs +
                (activePath ? lastPathSegment(*activePath) : u"-"_qs) + u" previewSrc="_qs +
                source + u" previewErr="_qs +
                QString::number(context.previewErrors ? context.previewErrors->size() : 0) +
                u" diagnostics="_qs +
                QString::number(context.diagnostics ? context.diagnostics->size() : 0));
    }
    if (context.isEmpty())
        co_return std::nullopt;
    co_return context;
}

Task<> ChatSendPath::refreshContext()
{
    // One refresh runs at a time; a call made meanwhile returns at once.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    const LifetimeWatch alive = m_lifetime.watch();
    auto gathering = alive.guard(gatherContext());
    std::optional<std::optional<AgentMessageContext>> gathered = co_await std::move(gathering);
    // The object is gone here, so even the flag must not be touched.
    if (!gathered)
        co_return;
    // Off screen the previous context stays, and the rows are published from it.
    if (onScreen()) {
        m_currentContext = std::move(*gathered);
        rebuild();
    }
    publishComposerRows();
    m_refreshing = false;
}

void ChatSendPath::scheduleContextRefresh()
{
    // The bound callback does nothing harmful after destruction only through the lifetime token,
    // so a bare lambda must not replace it.
    m_contextDebouncer.run(m_lifetime.bind([this] { (void)refreshContext(); }));
}

// ---- Composer

bool ChatSendPath::handleComposerAction(const QString& action)
{
    // Compared whole, so the longer "chat:attach:remove:" actions do not end here.
    if (action == u"chat:attach") {
        (void)m_attachments.pick();
        return true;
    }
    // "chat:attach:remove:2" removes the third attachment. A tail that is no number removes
    // nothing, yet the action still counts as handled and does not reach the controller.
    if (action.startsWith(u"chat:attach:remove:")) {
        bool ok = false;
        const int index = action.mid(QStringView(u"chat:attach:remove:").size()).toInt(&ok);
        if (ok)
            m_attachments.removeAt(index);
        return true;
    }
    if (action == u"chat:terminal:toggle") {
        const bool taken = m_controller.handleAction(action);
        publishComposerRows();
        rebuild();
        return taken;
    }
    if (action.startsWith(u"chat:context:dismiss:")) {
        const std::optional<ContextChipKind> kind =
            contextChipKindNamed(action.mid(QStringView(u"chat:context:dismiss:").size()));
        if (kind && m_currentContext) {
            // The dismissal is stored with the signature of the content shown at that moment, not
            // just the kind of chip.
            if (auto signature = contextSignature(*m_currentContext, *kind)) {
                m_dismissedChips[*kind] = *signature;
                rebuild();
            }
            publishComposerRows();
        }
        return true;
    }
    return m_controller.handleAction(action);
}

void ChatSendPath::publishComposerRows()
{
    m_controller.setContextChips(
        std::make_shared<ValueList>(contextChipRows(m_currentContext, m_dismissedChips)));
    ValueList rows;
    const std::vector<AttachmentRef> attached = m_attachments.attachments();
    for (std::size_t i = 0; i < attached.size(); ++i) {
        Value row = Value::map();
        row.toMap()->insert(Value(u"name"_qs), Value(lastPathSegment(attached[i].path)));
        row.toMap()->insert(Value(u"removeAction"_qs),
                            Value(u"chat:attach:remove:"_qs + QString::number(i)));
        rows.push_back(std::move(row));
    }
    m_controller.setAttachments(std::make_shared<ValueList>(std::move(rows)));
    m_controller.attachingOffered = m_attachments.canAttach();
    m_controller.setProjectFiles(m_mentionableFiles);
}

void ChatSendPath::setMentionableFiles(QStringList paths)
{
    m_mentionableFiles = std::move(paths);
    publishComposerRows();
}

// ---- Helpers

void ChatSendPath::logUi(const QString& text) const
{
    if (m_agent)
        m_agent->logUiAction(u"ui"_qs, text);
}

void ChatSendPath::snack(const QString& text, Duration shown) const
{
    if (m_hooks.showSnackBar)
        m_hooks.showSnackBar(text, shown);
}

QString ChatSendPath::activeBackendId() const
{
    // The hook wins over the agent. With neither, the id is empty and matches no back-end.
    if (m_hooks.activeBackendId)
        return m_hooks.activeBackendId();
    return m_agent ? m_agent->backendId() : QString();
}

void ChatSendPath::showCostInChat()
{
    const std::optional<AgentLimitsSnapshot> limits = m_controller.limits();
    if (!limits || !onScreen())
        return;
    snack(sessionCostLine(limits->costUsd, limits->turns), Duration::fromSeconds(5));
}

QString ChatSendPath::agentLanguageCode(const QString& localeName)
{
    // Cuts region and encoding off in turn: "pt_BR.UTF-8" gives "pt", and "C.UTF-8" becomes
    // "C.UTF", then "C", which ends as "en" below. Lower case comes before the table, whose
    // entries are lower case.
    QString code = localeName.section(u'_', 0, 0).section(u'-', 0, 0).section(u'.', 0, 0);
    code = code.toLower();
    // Deprecated language subtags and their current ones.
    static const std::pair<QStringView, QStringView> kReplaced[] = {
        {u"iw", u"he"}, {u"in", u"id"},  {u"ji", u"yi"}, {u"jw", u"jv"},
        {u"mo", u"ro"}, {u"tl", u"fil"}, {u"no", u"nb"}, {u"sh", u"sr"}};
    for (const auto& [old, current] : kReplaced) {
        if (code == old)
            return current.toString();
    }
    if (code.isEmpty() || code == u"c" || code == u"posix")
        return u"en"_qs;
    return code;
}

std::optional<QString> ChatSendPath::truncateSnippet(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QStringList lines = text->split(u'\n');
    bool cut = false;
    // Lines are cut before characters. Twelve lines of 60 characters become ten, 609 with their
    // line breaks, then 500; the mark comes on top, giving 502.
    if (lines.size() > kSnippetLines) {
        lines.resize(kSnippetLines);
        cut = true;
    }
    QString joined = lines.join(u'\n');
    if (joined.size() > kSnippetChars) {
        joined.truncate(kSnippetChars);
        cut = true;
    }
    if (cut)
        joined += u"\n…"_qs;
    return joined;
}

std::optional<QStringList> ChatSendPath::previewProblemsFrom(const Value& state)
{
    const ValueMap* map = mapOf(state);
    if (!map)
        return std::nullopt;
    QStringList problems;
    const Value nothing = field(*map, u"nothingToRender");
    if (!nothing.isNull())
        problems << problemText(nothing);
    // A key that is absent or holds no list is passed over, and the order of the keys sets the
    // order in the prompt.
    for (QStringView key : {u"errors", u"warnings"}) {
        if (const ValueList* list = listOf(field(*map, key))) {
            for (const Value& entry : *list)
                problems << problemText(entry);
        }
    }
    if (problems.isEmpty())
        return std::nullopt;
    return problems;
}

} // namespace quorl
