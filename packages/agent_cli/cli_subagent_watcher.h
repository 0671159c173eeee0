#pragma once

// Follows the sub-agents the agent CLI starts for one session: every 500 ms (on the engine's
// clock) it lists the session's "subagents" folder on the engine's file worker, reads each new
// sub-agent's description file until it names a type, and reads only what was appended to its
// transcript since the last poll (first time stamp, last tool used, output tokens). It publishes
// the sub-agents still running whenever that list changed.
//
// Sub-agents already in the folder when the watcher starts are never shown, and one marked
// finished is never shown or read again. At most kMaxTracked sub-agents are followed at once
// (each keeps its transcript open); later ones are left out with a warning in the log.
//
// Owned by the back-end for the running session; created, used and destroyed on one engine's
// thread. Lists are delivered asynchronously.

#include "agent_model/agent_snapshots.h"

#include "async/lifetime.h"
#include "async/serial_turns.h"
#include "async/stream.h"
#include "async/task.h"
#include "engine/timer.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class CliSubagentFolderReader;

class CliSubagentWatcher {
public:
    static constexpr int kMaxTracked = 256;

    struct Options {
        Duration interval = Duration::fromMilliseconds(500);
        // What one poll reads of one sub-agent's transcript at most; the rest comes later.
        qint64 readBudget = qint64(4) << 20;
    };

    explicit CliSubagentWatcher(QString folder);
    CliSubagentWatcher(QString folder, Options options);
    ~CliSubagentWatcher();

    [[nodiscard]] Stream<std::vector<AgentSubagentStatus>> changes() const
    {
        return m_changes.stream();
    }
    // The sub-agents shown now: oldest start first, by id where a start time is missing.
    [[nodiscard]] std::vector<AgentSubagentStatus> current() const;
    [[nodiscard]] const QString& folder() const { return m_folder; }

    // Leaves out what the folder holds now, starts polling and awaits the first poll; a second
    // call does nothing.
    [[nodiscard]] Task<> start();
    void stop();
    [[nodiscard]] Task<> dispose();
    // Reads the folder now, as each tick does; waits for a poll still out first.
    [[nodiscard]] Task<> pollNow() { return poll(); }

    // The sub-agent ended: it leaves the list for good (published when it was new to that).
    void markFinished(const QString& id);

    // The id of the tool call that started the sub-agent, from its description file; nothing
    // when that file is missing, unreadable or does not name one.
    [[nodiscard]] static Task<std::optional<QString>> toolUseIdIn(QString folder, QString id);

private:
    Task<> poll();
    void publish();

    QString m_folder;
    Options m_options;
    std::shared_ptr<CliSubagentFolderReader> m_reader;
    std::vector<AgentSubagentStatus> m_tracks; // in the order first seen
    QSet<QString> m_ignored;
    SerialTurns m_polls;
    Timer m_timer;
    StreamController<std::vector<AgentSubagentStatus>> m_changes;
    LifetimeToken m_lifetime;
};

} // namespace quorl
