#pragma once

// Rebuilds a conversation's chat messages from the transcript the agent CLI kept of it: the
// person's messages, the replies with their text, thinking and tool blocks, local commands and
// plan cards. Ids are "replay_" and a counter. A transcript over 1 MB is parsed and reduced on a
// worker thread, so reopening a long conversation never stalls the window.

#include "agent_cli/cli_transcript_events.h"

#include "agent_model/agent_chat_message.h"
#include "async/task.h"
#include "base/result.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quorl {

// The biggest transcript replayed; a longer one fails with a clear message.
inline constexpr qint64 kMaxReplayedTranscriptBytes = qint64(256) << 20;
// Transcripts longer than this are replayed on a worker thread.
inline constexpr qint64 kReplayOnWorkerBytes = qint64(1) << 20;

// `subagentToolUseIds`: for a finished sub-agent's id, the id of the call that launched it.
[[nodiscard]] AgentMessageList reduceReplay(const std::vector<CliTranscriptEvent>& events,
                                            const QHash<QString, QString>& subagentToolUseIds = {});

// The side folder's "subagents" of a transcript path ending in ".jsonl"; none otherwise.
[[nodiscard]] std::optional<QString> replaySubagentFolder(const QString& transcriptPath);

// Reads and replays the transcript; fails when it cannot be read or is too long.
[[nodiscard]] Task<Result<AgentMessageList>> replayTranscript(QString path);

} // namespace quorl
