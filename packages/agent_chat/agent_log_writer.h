#pragma once

// AgentLogWriter: the project's plain-text activity log of the agent ("<project>/.quorl/agent.log"
// while debug control is on). startAutoLog writes a header line, the back-end's backlog and every
// new log entry; attachToolCallStream adds one line at the start and one at the end of every MCP
// tool call. Lines keep their order (one writer thread appends them one after another); a line
// break inside an entry is written as "␤"; write errors are ignored. dispose() stops following
// the streams; lines already queued are still written. Engine thread only.
//
// agentLogPath() chooses the file: the project's ".quorl" folder (made 0700 if missing), or the
// user's ~/.quorl folder when there is no project or when the project's ".quorl" leads out of it.
// The file is created 0600.

#include "agent_model/agent_log_entry.h"
#include "async/stream.h"
#include "mcp_tools/tool_call_event.h"

#include <QString>
#include <QThreadPool>

#include <optional>
#include <vector>

class QProcessEnvironment;

namespace quorl {

class AgentLogWriter {
public:
    AgentLogWriter();
    // Waits until the queued lines are written.
    ~AgentLogWriter();
    AgentLogWriter(const AgentLogWriter&) = delete;
    AgentLogWriter& operator=(const AgentLogWriter&) = delete;

    // The debug control switch of the environment ("1", "true", "yes", "on", any case).
    [[nodiscard]] static bool enabledIn(const QProcessEnvironment& environment);

    void startAutoLog(QString path, Stream<AgentLogEntry> entries,
                      std::vector<AgentLogEntry> backlog);
    // Follows this stream instead of any earlier one.
    void attachToolCallStream(Stream<ToolCallEvent> calls);
    void dispose();

    [[nodiscard]] const QString& path() const { return m_path; }

    // "[time] [info] [mcp_call] start|done|UNKNOWN TOOL <name> args=<json, 200>" and for an ended
    // call " (<ms>ms)", " error=1", " result=<first text, 120>" or " result=[image]".
    [[nodiscard]] static QString toolCallLine(const ToolCallEvent& event);

private:
    void append(QString line);

    QString m_path;
    Subscription m_entries;
    Subscription m_calls;
    // One thread: the appends run in the order they were queued.
    QThreadPool m_writer;
};

// The log file for a project root (none or empty: no project), else in `userFolder` (the user's
// ".quorl" folder when empty). Makes the folder it names.
[[nodiscard]] QString agentLogPath(const std::optional<QString>& projectRoot,
                                   const QString& userFolder = {});

} // namespace quorl
