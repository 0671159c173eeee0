#pragma once

// What the chat panel does between the composer and the agent: the send handler the panel
// installs in its controller (trust gate, local slash commands, attachments staged and queued or
// delivered), each delivery with the editor's context of the moment, the background refresh that
// keeps the context chips current, and the panel layer of the action protocol.
//
// Owned by the chat panel (one per panel), which hands it the window's services as hooks; absent
// hooks count as absent services. Installs its send handler and queue dispatcher in the
// controller and removes them on destruction only while they are still its own. Engine thread
// only; every coroutine stops touching the object once it is gone.

#include "agent_chat/context_chips.h"

#include "agent_model/agent_message_context.h"
#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "common/debouncer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AgentChatPanelController;
class AgentInterface;
class AttachmentController;
class WorkspaceTrustStore;

// The three reads of the editor that go into a prompt's context (the embedded tool server's).
class ChatEditorReads {
public:
    virtual ~ChatEditorReads();
    // {"selection": {...} or null}.
    [[nodiscard]] virtual Task<Result<Value>> inspectState() = 0;
    // {"activeFile": {"path", "selection": {"startLine", "endLine", "text"}}}.
    [[nodiscard]] virtual Task<Result<Value>> getActiveEditor() = 0;
    // {"source", "preset", "errors", "warnings", "nothingToRender"} or {"error"}.
    [[nodiscard]] virtual Task<Result<Value>> getPreviewState() = 0;
};

// How long a prompt waits for each read of its context, and for all of them.
struct ChatSendLimits {
    Duration gatherTotal = Duration::fromMilliseconds(3000);
    Duration previewSelection = Duration::fromMilliseconds(1200);
    Duration activeEditor = Duration::fromMilliseconds(600);
    Duration previewState = Duration::fromMilliseconds(600);
    Duration refreshDebounce = Duration::fromMilliseconds(200);
};

class ChatSendPath {
public:
    struct Hooks {
        // The workspace open beside the project; none when there is no such setting.
        std::function<std::optional<WorkspaceContext>()> workspace;
        // None: the context holds the workspace at most.
        std::shared_ptr<ChatEditorReads> editorReads;
        // The collected problems as prompt lines; empty when there are none.
        std::function<QStringList()> diagnosticLines;
        // The view's locale name ("ru_RU", "iw"); the system's when not set.
        std::function<QString()> localeName;
        // The window's project folder.
        std::function<std::optional<QString>()> projectRoot;
        WorkspaceTrustStore* trustStore = nullptr;
        // Shows the trust question for the folder; true for "Allow".
        std::function<Task<bool>(QString folder)> askForTrust;
        // A transient note at the bottom of the window.
        std::function<void(const QString& text, Duration shown)> showSnackBar;
        // The panel is still on screen.
        std::function<bool()> onScreen;
        std::function<void()> rebuild;
        std::function<void()> scrollToBottom;
        // The active back-end's id ("claude", ...); the agent's own when not set.
        std::function<QString()> activeBackendId;
        // The editor speaks Russian.
        bool russian = false;
    };

    ChatSendPath(std::shared_ptr<AgentInterface> agent, AgentChatPanelController& controller,
                 AttachmentController& attachments, Hooks hooks, ChatSendLimits limits = {});
    ~ChatSendPath();
    ChatSendPath(const ChatSendPath&) = delete;
    ChatSendPath& operator=(const ChatSendPath&) = delete;

    // ---- Sending

    // The send handler: true when the text was taken (sent, queued or run as a command).
    Task<bool> submit(QString text);
    // One delivery with the context of the moment.
    Task<Result<void>> dispatch(QString text, std::vector<AttachmentRef> attachments);
    // True when the agent may work in the project folder, asking once when it may not yet.
    Task<bool> ensureWorkspaceTrusted();

    // ---- Context

    Task<std::optional<AgentMessageContext>> gatherContext();
    Task<> refreshContext();
    // A burst of changes gives one refresh, after the quiet time.
    void scheduleContextRefresh();
    [[nodiscard]] const std::optional<AgentMessageContext>& currentContext() const
    {
        return m_currentContext;
    }
    [[nodiscard]] const DismissedChips& dismissedChips() const { return m_dismissedChips; }

    // ---- Composer

    // The panel's own actions, everything else to the controller's handleAction.
    bool handleComposerAction(const QString& action);
    // Chips, attachments, attaching and the mentionable files into the controller.
    void publishComposerRows();
    void setMentionableFiles(QStringList paths);

    // ---- For the slash commands

    [[nodiscard]] AgentInterface* agent() const { return m_agent.get(); }
    [[nodiscard]] AgentChatPanelController& controller() const { return m_controller; }
    void logUi(const QString& text) const;
    void showCostInChat();

    // The language code sent with a prompt: "he" for "iw_IL", "ru" for "ru_RU".
    [[nodiscard]] static QString agentLanguageCode(const QString& localeName);
    // At most 10 lines and 500 characters, "\n…" when cut; none for blank text.
    [[nodiscard]] static std::optional<QString> truncateSnippet(const std::optional<QString>& text);
    // "nothingToRender", then "errors", then "warnings"; none when there are none.
    [[nodiscard]] static std::optional<QStringList> previewProblemsFrom(const Value& state);

private:
    static Task<std::optional<Value>> safeRead(Task<Result<Value>> read, Duration limit);
    bool onScreen() const { return !m_hooks.onScreen || m_hooks.onScreen(); }
    void rebuild() const
    {
        if (m_hooks.rebuild)
            m_hooks.rebuild();
    }
    void snack(const QString& text, Duration shown) const;
    QString activeBackendId() const;

    std::shared_ptr<AgentInterface> m_agent;
    AgentChatPanelController& m_controller;
    AttachmentController& m_attachments;
    Hooks m_hooks;
    ChatSendLimits m_limits;
    std::optional<AgentMessageContext> m_currentContext;
    DismissedChips m_dismissedChips;
    QStringList m_mentionableFiles;
    bool m_refreshing = false;
    Debouncer m_contextDebouncer;
    Subscription m_attachmentsChanged;
    LifetimeToken m_lifetime;
};

} // namespace quorl
