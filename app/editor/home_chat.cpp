#include "editor/home_chat.h"

#include "agent_chat/attachment_controller.h"
#include "base/value_map.h"
#include "plugin_manager/agent_interface.h"

#include <QFileInfo>

namespace quorl {

namespace {

const QString kRemovePrefix = u"chat:attach:remove:"_qs;
const QString kBackendPrefix = u"agent-backend:"_qs;

} // namespace

HomeChat::HomeChat(Functions functions)
    : m_functions(std::move(functions))
{}

Task<> HomeChat::send(QString text)
{
    if (m_panel) {
        m_panel->send(text);
        co_return;
    }
    if (text.startsWith(u'/')) {
        const std::shared_ptr<AgentInterface> agent =
            m_functions.agent ? m_functions.agent() : nullptr;
        if (!agent)
            co_return;
        auto sending = agent->sendSlashCommand(text);
        if (const Result<void> sent = co_await std::move(sending); !sent)
            qWarning("[chat] slash command not sent: %s", qPrintable(sent.error().message));
        co_return;
    }
    if (m_functions.startGeneration)
        m_functions.startGeneration(text);
}

bool HomeChat::handleAction(const QString& action)
{
    if (m_panel)
        return m_panel->handleAction(action);
    if (action == u"chat:attach") {
        if (m_functions.attachments)
            (void)m_functions.attachments->pick();
        return true;
    }
    if (action.startsWith(kRemovePrefix)) {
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
    return m_functions.otherAction && m_functions.otherAction(action);
}

void HomeChat::bindPanel(std::shared_ptr<HomeChatPanel> panel)
{
    m_panel = std::move(panel);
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
        row->insert(u"removeAction"_qs, QString(kRemovePrefix + QString::number(index++)));
        rows.push_back(Value(row));
    }
    return rows;
}

} // namespace quorl
