#pragma once

// The blocking half of the sub-agent watcher: lists a session's "subagents" folder and reads the
// files of each sub-agent in it, keeping per sub-agent its open transcript, its read offset and
// its unfinished last line. Used by one thread at a time (the engine's file worker), one call
// after another.

#include "agent_cli/appended_file_reader.h"
#include "agent_model/agent_snapshots.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// The sub-agent id a file name of the folder gives: "agent-" + id + ".meta.json" or ".jsonl";
// nothing for other names and for an empty id.
[[nodiscard]] std::optional<QString> subagentIdOfFileName(QStringView name);

struct SubagentFolderPoll {
    bool changed = false;
    // Every sub-agent followed, in the order first seen.
    std::vector<AgentSubagentStatus> tracks;
    // Sub-agents seen for the first time but not followed, for want of room.
    QStringList leftOut;
};

class CliSubagentFolderReader {
public:
    CliSubagentFolderReader(QString folder, int maxTracked, qint64 readBudget);
    ~CliSubagentFolderReader();

    // The ids of the sub-agents in the folder now; empty when it is missing or unreadable.
    [[nodiscard]] QSet<QString> presentIds() const;
    // Reads what is new; sub-agents in `ignored` are neither read nor kept.
    [[nodiscard]] SubagentFolderPoll poll(const QSet<QString>& ignored);

private:
    struct Track;

    [[nodiscard]] QStringList listFileNames() const;
    [[nodiscard]] bool readMeta(Track& track);
    [[nodiscard]] bool readTranscript(Track& track);

    QString m_folder;
    int m_maxTracked;
    qint64 m_readBudget;
    std::map<QString, std::unique_ptr<Track>> m_tracks;
    std::vector<QString> m_order; // ids in the order first seen
    QSet<QString> m_leftOut;
};

// The "toolUseId" of the description file of sub-agent `id` in `folder`. Blocking.
[[nodiscard]] std::optional<QString> readSubagentToolUseId(const QString& folder,
                                                           const QString& id);

} // namespace quorl
