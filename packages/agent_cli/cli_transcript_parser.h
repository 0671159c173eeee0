#pragma once

// Turns the agent CLI's session transcript (JSON Lines) into transcript events, one line at a
// time. The parser keeps what spans lines: the tool-use ids already reported (the CLI writes an
// assistant message again as it grows), the skills and MCP servers announced so far, and a local
// slash command waiting for its output.
//
// Each line is parsed on its own: a line that is not a JSON object gives a raw event, and so does
// a line whose fields have types the parser does not read (a number where a text belongs); the
// lines after it are parsed as usual. Not thread-bound, but one parser belongs to one reader.

#include "agent_cli/cli_transcript_events.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class ValueMap;

enum class UserMessages { Skip, Report };

class CliTranscriptParser {
public:
    // Parses one trimmed, non-empty line and appends its events to `out`. Only replay reports
    // the person's own messages.
    void parseLine(QStringView line, std::vector<CliTranscriptEvent>& out,
                   UserMessages userMessages = UserMessages::Skip);
    // The same for a line as UTF-8 bytes, trimmed: read without a detour through UTF-16; bytes
    // that are not UTF-8 are read with replacement characters.
    void parseLineUtf8(QByteArrayView line, std::vector<CliTranscriptEvent>& out,
                       UserMessages userMessages = UserMessages::Skip);
    // Appends the local command still waiting for its output, if any.
    void flushPendingCommand(std::vector<CliTranscriptEvent>& out);

private:
    void parseObject(const ValueMap& map, const std::function<QString()>& lineText,
                     std::vector<CliTranscriptEvent>& out, UserMessages userMessages);
    void parseAssistant(const ValueMap& line, std::vector<CliTranscriptEvent>& out);
    void parseUser(const ValueMap& line, std::vector<CliTranscriptEvent>& out,
                   UserMessages userMessages);
    void parseUserText(const QString& text, std::vector<CliTranscriptEvent>& out,
                       UserMessages userMessages);
    void parseAttachment(const ValueMap& line, std::vector<CliTranscriptEvent>& out);
    [[nodiscard]] CliSessionStatusEvent statusSnapshot() const;

    QSet<QString> m_seenToolUseIds;
    QStringList m_skills;
    QStringList m_mcpServers; // insertion order, no repeats
    std::optional<CliLocalCommandEvent> m_pendingCommand;
};

// The events of a whole stored transcript, in line order, user messages included; lines end at
// "\n", "\r\n" or "\r".
[[nodiscard]] std::vector<CliTranscriptEvent> parseSidechannelJsonlForReplay(QStringView text);

} // namespace quorl
