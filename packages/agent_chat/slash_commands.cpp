/*
 * Holds the table of slash commands with handlers of their own and the helpers to look one up. A
 * prompt is reduced to its command word, the word is searched in the table, and the entry's
 * handler runs against the panel. Some handlers still end at the agent, through its slash command
 * call; each does nothing when the panel has no agent.
 */
#include "agent_chat/slash_commands.h"

#include "agent_chat/chat_send_path.h"
#include "plugin_manager/agent_interface.h"

namespace quorl {

namespace {

// Logs, then starts the agent operation without waiting for it.
void sendToAgent(ChatSendPath& panel, const QString& command)
{
    AgentInterface* agent = panel.agent();
    if (!agent)
        return;
    panel.logUi(u"Slash: "_qs + command);
    (void)agent->sendSlashCommand(command);
}

} // namespace

const std::vector<LocalSlashCommand>& localSlashHandlers()
{
    // Built on first use and constant afterwards, so pointers to its entries stay valid.
    static const std::vector<LocalSlashCommand> table = {
        {u"clear"_qs, u"Start a new chat"_qs, u"Начать новый чат"_qs,
         [](ChatSendPath& panel) {
             if (AgentInterface* agent = panel.agent()) {
                 panel.logUi(u"Slash: /clear"_qs);
                 (void)agent->newSession();
             }
         }},
        {u"compact"_qs, u"Compact Claude context"_qs, u"Сжать контекст Claude"_qs,
         [](ChatSendPath& panel) { sendToAgent(panel, u"/compact"_qs); }},
        {u"context"_qs, u"Show Claude context"_qs, u"Показать контекст Claude"_qs,
         [](ChatSendPath& panel) { sendToAgent(panel, u"/context"_qs); }},
        {u"cost"_qs, u"Show session cumulative cost"_qs,
         u"Показать накопительную стоимость сессии"_qs,
         [](ChatSendPath& panel) {
             if (!panel.agent())
                 return;
             panel.logUi(u"Slash: /cost"_qs);
             panel.showCostInChat();
         }},
    };
    return table;
}

QString slashCommandWord(const QString& prompt)
{
    // "/clear now" gives "clear". Only a space ends the word, so a line break or tab stays part of
    // it and the lookup then fails.
    const QString rest = prompt.startsWith(u'/') ? prompt.mid(1) : prompt;
    const qsizetype space = rest.indexOf(u' ');
    return space < 0 ? rest : rest.left(space);
}

const LocalSlashCommand* findLocalSlashCommand(const QString& word)
{
    for (const LocalSlashCommand& command : localSlashHandlers()) {
        if (command.word == word)
            return &command;
    }
    return nullptr;
}

QString sessionCostLine(double costUsd, std::int64_t turns)
{
    // Only an exact zero counts as not reported: 0.00001 reads "$0.0000".
    const QString amount =
        costUsd == 0.0 ? u"cost not reported"_qs : u"$"_qs + QString::number(costUsd, 'f', 4);
    return u"Session: "_qs + amount + u" across "_qs + QString::number(turns) + u" turns"_qs;
}

} // namespace quorl
