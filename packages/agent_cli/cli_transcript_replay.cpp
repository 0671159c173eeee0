/*
 * Turns a stored transcript back into chat messages. The bytes are read on the file worker, parsed
 * into events, and folded in order by a reducer that keeps at most one reply open: thinking, text
 * and tool calls gather in it until a usage event, a user message, a local command or a plan card
 * closes it. Sub-agents that finished are tied back to the calls that launched them through ids
 * looked up on disk beforehand, so the folding itself does no file access. Large transcripts take
 * the parsing, lookup and folding to a pool thread.
 */
#include "agent_cli/cli_transcript_replay.h"

#include "agent_cli/cli_conversation.h"
#include "agent_cli/cli_subagent_folder_reader.h"
#include "agent_cli/cli_transcript_parser.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "fs/files.h"

#include <QFileInfo>
#include <QThreadPool>

namespace quorl {

namespace {

// Folds events into messages. Events must come in transcript order, and finish() moves the
// messages out, so one reducer serves one replay.
class TranscriptReducer {
public:
    explicit TranscriptReducer(const QHash<QString, QString>& subagentToolUseIds)
        : m_subagentToolUseIds(subagentToolUseIds)
    {}

    void handle(const CliTranscriptEvent& event)
    {
        if (const auto* e = std::get_if<CliLocalCommandEvent>(&event)) {
            close();
            m_messages.emplace_back(newId(), AgentMessageRole::system, localCommandLine(*e));
        } else if (const auto* e = std::get_if<CliUserMessageEvent>(&event)) {
            close();
            AgentChatMessage message(newId(), AgentMessageRole::user, e->text);
            message.blocks.emplace_back(AgentTextBlock{newId(), e->text, false});
            m_messages.push_back(std::move(message));
        } else if (std::holds_alternative<CliThinkingStartEvent>(event)) {
            // Opens the reply even when no thinking text follows.
            open();
        } else if (const auto* e = std::get_if<CliThinkingDeltaEvent>(&event)) {
            AgentChatMessage& message = open();
            // A delta extends the last block only if that block is thinking; after a text or tool
            // block it starts a new one. thinkingText still collects the thinking of the whole
            // message, across such breaks.
            auto* last = message.blocks.empty()
                             ? nullptr
                             : std::get_if<AgentThinkingBlock>(&message.blocks.back());
            if (last)
                last->text += e->text;
            else
                message.blocks.emplace_back(AgentThinkingBlock{newId(), e->text, true});
            message.thinkingText = message.thinkingText.value_or(QString()) + e->text;
        } else if (const auto* e = std::get_if<CliTextDeltaEvent>(&event)) {
            // Each text item is whole: a block of its own, a blank line apart in the text, as
            // the live chat shows it.
            AgentChatMessage& message = open();
            message.blocks.emplace_back(AgentTextBlock{newId(), e->text, true});
            // "Hi" then "There" gives "Hi\n\nThere", while "Hi\n" then "There" gives "Hi\nThere",
            // since a text that ends in a line feed gets no more.
            if (!message.text.isEmpty() && !message.text.endsWith(u'\n'))
                message.text += QStringLiteral("\n\n");
            message.text += e->text;
        } else if (const auto* e = std::get_if<CliToolUseEvent>(&event)) {
            AgentChatMessage& message = open();
            // A tool call ends the streaming of the text and thinking before it, so what follows
            // goes into new blocks.
            finishStreaming(message);
            AgentToolUseBlock block;
            block.id = newId();
            block.toolUseId = e->toolUseId;
            block.name = e->name;
            block.input = AgentToolUseBlock::normalizeInput(e->input);
            message.blocks.emplace_back(std::move(block));
        } else if (const auto* e = std::get_if<CliToolResultEvent>(&event)) {
            attachResult(*e);
        } else if (const auto* e = std::get_if<CliUsageEvent>(&event)) {
            // Usage marks the end of a reply: later text or thinking opens a new message. Without
            // an open reply the event, its model included, has no effect.
            if (m_open) {
                if (e->model)
                    m_messages[*m_open].agentModel = e->model;
                close();
            }
        } else if (const auto* e = std::get_if<CliPlanExitedEvent>(&event)) {
            // The plan card is a finished message of its own, so it is not left open for later
            // events to join.
            close();
            AgentChatMessage card(newId(), AgentMessageRole::agent, QString());
            card.planProposal = AgentPlanProposal{e->plan, false, std::nullopt};
            m_messages.push_back(std::move(card));
        } else if (const auto* e = std::get_if<CliSubagentFinishedEvent>(&event)) {
            // An agent id missing from the map leaves the tool call's status as it was.
            const auto launched = m_subagentToolUseIds.constFind(e->agentId);
            if (launched != m_subagentToolUseIds.constEnd())
                setToolStatus(*launched,
                              e->failed ? AgentToolStatus::error : AgentToolStatus::success);
        }
    }

    // Also stops the streaming of a reply the transcript ended in the middle of. The list's
    // pushBack returns the new list, hence the assignment.
    AgentMessageList finish()
    {
        AgentMessageList list;
        for (AgentChatMessage& message : m_messages) {
            finishStreaming(message);
            list = list.pushBack(std::move(message));
        }
        return list;
    }

private:
    // Messages, blocks and results draw on one counter, so an id is unique within a replay, and
    // the same events give the same ids again. A first user message is replay_1 and its text block
    // replay_2.
    QString newId() { return QStringLiteral("replay_%1").arg(++m_counter); }

    // The reference points into m_messages, so it holds only until the next message is added.
    AgentChatMessage& open()
    {
        if (!m_open) {
            m_messages.emplace_back(newId(), AgentMessageRole::agent, QString());
            m_open = m_messages.size() - 1;
        }
        return m_messages[*m_open];
    }

    void close()
    {
        if (m_open)
            finishStreaming(m_messages[*m_open]);
        m_open.reset();
    }

    static void finishStreaming(AgentChatMessage& message)
    {
        for (AgentMessageBlock& block : message.blocks) {
            if (auto* text = std::get_if<AgentTextBlock>(&block))
                text->streaming = false;
            else if (auto* thinking = std::get_if<AgentThinkingBlock>(&block))
                thinking->streaming = false;
        }
    }

    // Searches the open reply alone. A result without an open reply is dropped; one whose call is
    // not in that reply becomes a block of its own at the end.
    void attachResult(const CliToolResultEvent& e)
    {
        if (!m_open)
            return;
        AgentChatMessage& message = m_messages[*m_open];
        const AgentToolResultBlock result{newId(), e.text, e.isError, e.imageData};
        for (AgentMessageBlock& block : message.blocks) {
            auto* call = std::get_if<AgentToolUseBlock>(&block);
            if (!call || call->toolUseId != e.toolUseId)
                continue;
            // For a background launch this result reports only the start, so the call stays
            // running until the sub-agent's finished event sets the outcome. This is tested before
            // isError.
            const bool background = (call->name == u"Agent" || call->name == u"Task") &&
                                    e.text.contains(u"Async agent launched successfully");
            call->status = background  ? AgentToolStatus::running
                           : e.isError ? AgentToolStatus::error
                                       : AgentToolStatus::success;
            call->result = result;
            return;
        }
        message.blocks.emplace_back(result);
    }

    void setToolStatus(const QString& toolUseId, AgentToolStatus status)
    {
        // The launching call may sit in a message closed long ago, so all messages are searched,
        // newest first, and the first match ends the search.
        for (auto message = m_messages.rbegin(); message != m_messages.rend(); ++message) {
            for (AgentMessageBlock& block : message->blocks) {
                auto* call = std::get_if<AgentToolUseBlock>(&block);
                if (call && call->toolUseId == toolUseId) {
                    call->status = status;
                    return;
                }
            }
        }
    }

    // A reference, not a copy: the map must outlive the reducer.
    const QHash<QString, QString>& m_subagentToolUseIds;
    std::vector<AgentChatMessage> m_messages;
    // An index rather than a pointer, because adding to m_messages may move its elements.
    std::optional<std::size_t> m_open;
    int m_counter = 0;
};

// The launching call of each finished sub-agent the events name, from its description file.
// Blocking.
QHash<QString, QString> readSubagentToolUseIds(const std::vector<CliTranscriptEvent>& events,
                                               const std::optional<QString>& folder)
{
    QHash<QString, QString> ids;
    if (!folder)
        return ids;
    for (const CliTranscriptEvent& event : events) {
        const auto* finished = std::get_if<CliSubagentFinishedEvent>(&event);
        // An agent already found is not read again, though its finished event may occur several
        // times.
        if (!finished || ids.contains(finished->agentId))
            continue;
        if (auto id = readSubagentToolUseId(*folder, finished->agentId))
            ids.insert(finished->agentId, *id);
    }
    return ids;
}

// Lets a small transcript without finished sub-agents skip the trip to the file worker.
bool namesSubagents(const std::vector<CliTranscriptEvent>& events)
{
    return std::any_of(events.begin(), events.end(), [](const CliTranscriptEvent& e) {
        return std::holds_alternative<CliSubagentFinishedEvent>(e);
    });
}

} // namespace

AgentMessageList reduceReplay(const std::vector<CliTranscriptEvent>& events,
                              const QHash<QString, QString>& subagentToolUseIds)
{
    TranscriptReducer reducer(subagentToolUseIds);
    for (const CliTranscriptEvent& event : events)
        reducer.handle(event);
    return reducer.finish();
}

std::optional<QString> replaySubagentFolder(const QString& transcriptPath)
{
    if (!transcriptPath.endsWith(u".jsonl"))
        return std::nullopt;
    // 6 is the length of ".jsonl": "/p/abc.jsonl" becomes "/p/abc/subagents", the layout
    // cliSubagentFolder builds.
    return transcriptPath.chopped(6) + QStringLiteral("/subagents");
}

Task<Result<AgentMessageList>> replayTranscript(QString path)
{
    const std::optional<QString> folder = replaySubagentFolder(path);
    auto reading = runOnWorker(fileWorker(), [path]() -> Result<QByteArray> {
        // The length is checked first so that an overlong file gets its own message instead of
        // being read. The shift by 20 rounds down to whole MB: 300000000 bytes are shown as 286.
        // The read carries the same limit, which also covers a file that grows in between.
        const qint64 length = QFileInfo(path).size();
        if (length > kMaxReplayedTranscriptBytes)
            return tl::unexpected(
                Error(QStringLiteral("replay.too_long"),
                      QStringLiteral("The transcript %1 is %2 MB long; at most %3 MB are replayed")
                          .arg(path)
                          .arg(length >> 20)
                          .arg(kMaxReplayedTranscriptBytes >> 20)));
        return readFileBytes(path, kMaxReplayedTranscriptBytes);
    });
    Result<QByteArray> bytes = co_await std::move(reading);
    if (!bytes)
        co_return tl::unexpected(bytes.error());
    if (bytes->size() > kReplayOnWorkerBytes) {
        // The description files are read inside this task too, so its blocking lookups stay on the
        // pool thread. The captures are copies, as the task runs on another thread.
        auto reducing = runOnWorker(*QThreadPool::globalInstance(), [bytes = *bytes, folder] {
            const std::vector<CliTranscriptEvent> events =
                parseSidechannelJsonlForReplay(QString::fromUtf8(bytes));
            return reduceReplay(events, readSubagentToolUseIds(events, folder));
        });
        co_return co_await std::move(reducing);
    }
    const std::vector<CliTranscriptEvent> events =
        parseSidechannelJsonlForReplay(QString::fromUtf8(*bytes));
    QHash<QString, QString> toolUseIds;
    // Here parsing and reducing run in the coroutine itself, and only the blocking lookup goes to
    // the file worker. It gets a copy of the events because they are still needed after the wait.
    if (namesSubagents(events)) {
        auto resolving = runOnWorker(
            fileWorker(), [events, folder] { return readSubagentToolUseIds(events, folder); });
        toolUseIds = co_await std::move(resolving);
    }
    co_return reduceReplay(events, toolUseIds);
}

} // namespace quorl
