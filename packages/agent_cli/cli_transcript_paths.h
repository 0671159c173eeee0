#pragma once

// Where the agent CLI keeps a project's session transcripts: under its configuration folder,
// "projects/" and the project key (the project root with links resolved, every character but
// A-Z, a-z, 0-9 and "-" made "-"), the session id and ".jsonl"; a session's sub-agents write
// into "<session id>/subagents" beside it.

#include <QString>

namespace quorl {

[[nodiscard]] QString cliProjectKey(const QString& projectRoot);
[[nodiscard]] QString cliTranscriptPath(const QString& configFolder, const QString& projectRoot,
                                        const QString& sessionId);
[[nodiscard]] QString cliSubagentFolder(const QString& configFolder, const QString& projectRoot,
                                        const QString& sessionId);

} // namespace quorl
