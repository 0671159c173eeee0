/*
 * Routes the home composer's text and actions either to a bound panel or to the home screen's own
 * agent, attachments and launch functions. The controller is made on first use and calls back into
 * `send` through its send handler, while the attachment controller's listener refreshes the
 * composer rows. Binding a panel silences that refresh, and unbinding takes the handler back if
 * another owner replaced it and publishes the rows anew.
 */
#include "editor/home_chat.h"

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "base/value_map.h"
#include "plugin_manager/agent_interface.h"

#include <QFileInfo>

namespace quorl {

namespace {

// `attachmentRows` writes this prefix with a position after it and `handleAction` parses it back:
// "chat:attach:remove:2" names the third attachment.
const QString kRemovePrefix = u"chat:attach:remove:"_qs;
const QString kBackendPrefix = u"agent-backend:"_qs;

} // namespace

HomeChat::HomeChat(Functions functions)
    : m_functions(std::move(functions))
{}

HomeChat::~HomeChat()
{
    // The subscription goes first, so no attachment change can publish to a controller being
    // disposed. Ending the lifetime makes any send handler that is still held answer false.
    m_attachmentsChanged = {};
    if (m_controller)
        m_controller->dispose();
    m_lifetime.end();
}

AgentChatPanelController& HomeChat::controller()
{
    if (m_controller)
        return *m_controller;
    m_controller = std::make_unique<AgentChatPanelController>(
        m_functions.agent ? m_functions.agent() : nullptr, [] { return std::nullopt; },
        signedInOr(m_functions.isSignedIn));
    m_controller->attachingOffered = bool(m_functions.attachments);
    installSendHandler();
    if (m_functions.attachments)
        m_attachmentsChanged = m_functions.attachments->addListener([this] {
            // A bound panel has its own composer rows. Changes skipped here are caught up by
            // `bindPanel` when it unbinds.
            if (!m_panel)
                publishAttachments();
        });
    publishAttachments();
    return *m_controller;
}

void HomeChat::installSendHandler()
{
    // The handler may be called after this object is gone, so it checks the watch before it
    // touches `this`.
    const LifetimeWatch alive = m_lifetime.watch();
    m_controller->sendHandler = [this, alive](QString text) -> Task<bool> {
        if (!alive.alive())
            co_return false;
        auto sending = send(std::move(text));
        co_return co_await std::move(sending);
    };
    // The mark lets `bindPanel` see whether someone else has since installed a handler.
    m_controller->sendHandlerOwner = this;
}

void HomeChat::publishAttachments()
{
    if (m_controller)
        m_controller->setAttachments(std::make_shared<ValueList>(attachmentRows()));
}

Task<bool> HomeChat::send(QString text)
{
    // A bound panel without a `send` function falls through to the home screen's own path.
    if (m_panel && m_panel->send) {
        auto sending = m_panel->send(std::move(text));
        co_return co_await std::move(sending);
    }
    text = text.trimmed();
    if (text.isEmpty())
        co_return false;
    if (text.startsWith(u'/')) {
        const std::shared_ptr<AgentInterface> agent =
            m_functions.agent ? m_functions.agent() : nullptr;
        if (!agent)
            co_return false;
        // The local `agent` pointer lives in the coroutine frame and keeps the agent alive across
        // the wait.
        auto sending = agent->sendSlashCommand(text);
        if (const Result<void> sent = co_await std::move(sending); !sent) {
            qWarning("[chat] slash command not sent: %s", qPrintable(sent.error().message));
            co_return false;
        }
        co_return true;
    }
    if (!m_functions.startGeneration)
        co_return false;
    co_return m_functions.startGeneration(text);
}

bool HomeChat::handleAction(const QString& action)
{
    if (m_panel && m_panel->handleAction)
        return m_panel->handleAction(action);
    if (action == u"chat:attach") {
        if (m_functions.attachments)
            (void)m_functions.attachments->pick();
        return true;
    }
    if (action.startsWith(kRemovePrefix)) {
        // With two attachments only 0 and 1 pass; a row left over from before a removal, or a
        // suffix that is no number, removes nothing. The action still counts as handled.
        bool whole = false;
        const int index = action.mid(kRemovePrefix.size()).toInt(&whole);
        if (whole && m_functions.attachments && index >= 0 &&
            index < int(m_functions.attachments->attachments().size()))
            m_functions.attachments->removeAt(index);
        return true;
    }
    if (action.startsWith(kBackendPrefix)) {
        if (m_functions.selectBackend)
            (void)m_functions.selectBackend(action.mid(kBackendPrefix.size()));
        return true;
    }
    return controller().handleAction(action);
}

void HomeChat::bindPanel(std::optional<ChatPanelBridge> bridge)
{
    m_panel = std::move(bridge);
    // Without a controller there is nothing to restore: `controller()` installs the handler and
    // publishes the rows when it makes one.
    if (m_panel || !m_controller)
        return;
    // The panel's composer rows leave with it.
    if (m_controller->sendHandlerOwner != this)
        installSendHandler();
    m_controller->setContextChips(std::make_shared<ValueList>());
    publishAttachments();
}

ValueList HomeChat::attachmentRows() const
{
    ValueList rows;
    if (!m_functions.attachments)
        return rows;
    int index = 0;
    for (const AttachmentRef& attachment : m_functions.attachments->attachments()) {
        auto row = std::make_shared<ValueMap>();
        row->insert(u"name"_qs, QFileInfo(attachment.path).fileName());
        // Positions are numbered afresh on each call: after the first of three is removed, the
        // other two become 0 and 1. Rows must therefore be published again after every change.
        row->insert(u"removeAction"_qs, QString(kRemovePrefix + QString::number(index++)));
        rows.push_back(Value(row));
    }
    return rows;
}

} // namespace quorl
