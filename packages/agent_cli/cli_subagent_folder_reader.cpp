/*
 * Builds one status row per sub-agent from two files, a JSON description and a growing JSON-lines
 * transcript. poll() drops ignored sub-agents, walks the folder listing, opens a track for each
 * new id, updates it from both files and returns copies of all rows. m_tracks holds the state and
 * m_order the sequence; they must change together, because the final copy looks up every id of
 * m_order in m_tracks. Both file names of a sub-agent lead to the same track.
 */
#include "agent_cli/cli_subagent_folder_reader.h"

#include "agent_model/agent_time.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace quorl {

using namespace value_fields;

namespace {

// Description files are a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxMetaBytes = 64 * 1024;
// A folder listing past this many entries is read only that far.
constexpr int kMaxListedEntries = 20000;

const QString metaSuffix = QStringLiteral(".meta.json");
const QString transcriptSuffix = QStringLiteral(".jsonl");

QString metaPath(const QString& folder, const QString& id)
{
    return folder + QStringLiteral("/agent-") + id + metaSuffix;
}

QString transcriptPath(const QString& folder, const QString& id)
{
    return folder + QStringLiteral("/agent-") + id + transcriptSuffix;
}

// A file that cannot be read, is not JSON or holds something other than an object gives nothing,
// so callers cannot tell these cases apart.
std::optional<ValueMap> readMetaObject(const QString& path)
{
    Result<QByteArray> bytes = readFileBytes(path, kMaxMetaBytes);
    if (!bytes)
        return std::nullopt;
    Result<Value> decoded = decodeJsonUtf8(*bytes);
    if (!decoded)
        return std::nullopt;
    const ValueMap* map = mapOf(*decoded);
    if (!map)
        return std::nullopt;
    // Returned as a copy, since the pointer leads into the local decoded value.
    return *map;
}

} // namespace

// For "agent-a1.meta.json", 18 characters less the 10 of the suffix put the end at 8, and the text
// from 6 to 8 is "a1". For "agent-.jsonl" the end is 6, no further than the prefix, so there is no
// id; an unknown suffix leaves the end at -1 with the same result.
std::optional<QString> subagentIdOfFileName(QStringView name)
{
    static const QString prefix = QStringLiteral("agent-");
    if (!name.startsWith(prefix))
        return std::nullopt;
    qsizetype end = -1;
    if (name.endsWith(metaSuffix))
        end = name.size() - metaSuffix.size();
    else if (name.endsWith(transcriptSuffix))
        end = name.size() - transcriptSuffix.size();
    if (end <= prefix.size())
        return std::nullopt;
    return name.mid(prefix.size(), end - prefix.size()).toString();
}

// The reader and the cutter belong together: the reader's offset is already past the bytes the
// cutter holds as an unfinished line, so replacing one alone would lose or repeat text.
struct CliSubagentFolderReader::Track {
    AgentSubagentStatus status;
    std::unique_ptr<AppendedFileReader> transcript;
    JsonLinesCutter lines;
};

CliSubagentFolderReader::CliSubagentFolderReader(QString folder, int maxTracked, qint64 readBudget)
    : m_folder(std::move(folder))
    , m_maxTracked(maxTracked)
    , m_readBudget(readBudget)
{}

CliSubagentFolderReader::~CliSubagentFolderReader() = default;

QStringList CliSubagentFolderReader::listFileNames() const
{
    QStringList names;
    const QFileInfoList entries =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Sorting by name fixes the order in which ids new in the same listing are tracked, and so
    // which of them get the remaining room.
    for (const QFileInfo& entry : entries) {
        if (names.size() >= kMaxListedEntries)
            break;
        names << entry.fileName();
    }
    return names;
}

QSet<QString> CliSubagentFolderReader::presentIds() const
{
    // A set, because a sub-agent with both files is listed twice.
    QSet<QString> ids;
    for (const QString& name : listFileNames()) {
        if (auto id = subagentIdOfFileName(name))
            ids.insert(*id);
    }
    return ids;
}

SubagentFolderPoll CliSubagentFolderReader::poll(const QSet<QString>& ignored)
{
    SubagentFolderPoll result;
    // Done before the listing, so that the room freed here can go to new sub-agents in the same
    // poll. Removal alone does not set the changed flag.
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (ignored.contains(*it)) {
            m_tracks.erase(*it);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
    if (QFileInfo(m_folder).isDir()) {
        for (const QString& name : listFileNames()) {
            const std::optional<QString> id = subagentIdOfFileName(name);
            if (!id || ignored.contains(*id))
                continue;
            auto found = m_tracks.find(*id);
            if (found == m_tracks.end()) {
                // With room for two and three ids in the folder, the third is reported in leftOut
                // once, not at every poll. It is tried again each time and followed as soon as a
                // track is freed.
                if (int(m_tracks.size()) >= m_maxTracked) {
                    if (!m_leftOut.contains(*id)) {
                        m_leftOut.insert(*id);
                        result.leftOut << *id;
                    }
                    continue;
                }
                auto track = std::make_unique<Track>();
                track->status.id = *id;
                // Reads from the start of the transcript, which may not exist yet when the id came
                // from the description file.
                track->transcript =
                    std::make_unique<AppendedFileReader>(transcriptPath(m_folder, *id), 0);
                found = m_tracks.emplace(*id, std::move(track)).first;
                m_order.push_back(*id);
                result.changed = true;
            }
            // Reached once per listed file, so twice in a poll when both exist; the second pass
            // goes on where the first one stopped.
            Track& track = *found->second;
            if (readMeta(track))
                result.changed = true;
            if (readTranscript(track))
                result.changed = true;
        }
    }
    // The default type is put into the copy only. The stored type must stay empty until the
    // description is read, because readMeta() takes an empty type as the sign to try again.
    for (const QString& id : m_order) {
        AgentSubagentStatus status = m_tracks.at(id)->status;
        status.type = AgentSubagentStatus::typeOrDefault(status.type);
        result.tracks.push_back(std::move(status));
    }
    return result;
}

// Reads the description at each call until it yields a type, then never again for this track. This
// covers a file that appears late or is still half written.
bool CliSubagentFolderReader::readMeta(Track& track)
{
    if (!track.status.type.isEmpty())
        return false;
    const std::optional<ValueMap> meta = readMetaObject(metaPath(m_folder, track.status.id));
    if (!meta)
        return false;
    // Compared afterwards, so reading the same typeless description again does not count as a
    // change.
    const AgentSubagentStatus before = track.status;
    track.status.type = textOr(field(*meta, u"agentType"), QString());
    track.status.description = textOr(field(*meta, u"description"), QString());
    track.status.toolUseId = textOr(field(*meta, u"toolUseId"), QString());
    return track.status != before;
}

// Takes at most one read budget of new bytes and looks only at the lines they complete; the cutter
// keeps an unfinished one for the next call. A failed read changes nothing.
bool CliSubagentFolderReader::readTranscript(Track& track)
{
    Result<QByteArray> bytes = track.transcript->readAppended(m_readBudget);
    if (!bytes || bytes->isEmpty())
        return false;
    bool changed = false;
    AgentSubagentStatus& status = track.status;
    track.lines.append(*bytes, [&](const QString& line) {
        Result<Value> decoded = decodeJson(line);
        const ValueMap* map = decoded ? mapOf(*decoded) : nullptr;
        if (!map)
            return;
        // The first timestamp that parses becomes the start time, and later lines do not move it.
        if (!status.startedAt) {
            if (auto stamp = textOf(field(*map, u"timestamp"))) {
                if (auto time = parseIsoDateTime(*stamp)) {
                    status.startedAt = *time;
                    changed = true;
                }
            }
        }
        const ValueMap* message = mapOf(field(*map, u"message"));
        if (!message)
            return;
        if (const ValueList* content = listOf(field(*message, u"content"))) {
            for (const Value& block : *content) {
                const ValueMap* blockMap = mapOf(block);
                if (!blockMap || textOr(field(*blockMap, u"type"), QString()) != u"tool_use")
                    continue;
                const std::optional<QString> name = textOf(field(*blockMap, u"name"));
                // The last tool in file order wins: blocks naming Read and then Grep leave Grep.
                if (name && name != status.lastTool) {
                    status.lastTool = *name;
                    changed = true;
                }
            }
        }
        if (const ValueMap* usage = mapOf(field(*message, u"usage"))) {
            const std::optional<std::int64_t> tokens =
                saturatedInt64(field(*usage, u"output_tokens"));
            // Counts are summed over the lines, and zero or negative ones are skipped, so the
            // total never falls. The sum stops at the 64-bit maximum: with 5 left, adding 10 adds
            // 5 instead of overflowing.
            if (tokens && *tokens > 0) {
                const std::int64_t room =
                    std::numeric_limits<std::int64_t>::max() - status.outputTokens;
                status.outputTokens += std::min(room, *tokens);
                changed = true;
            }
        }
    });
    return changed;
}

std::optional<QString> readSubagentToolUseId(const QString& folder, const QString& id)
{
    // The id comes from the transcript: it must name a file of this folder and nothing else.
    if (id.isEmpty() || id.contains(u'/'))
        return std::nullopt;
    const std::optional<ValueMap> meta = readMetaObject(metaPath(folder, id));
    if (!meta)
        return std::nullopt;
    // Also gives nothing when the description has no "toolUseId" text.
    return textOf(field(*meta, u"toolUseId"));
}

} // namespace quorl
