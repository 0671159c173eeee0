#pragma once

// The fleet server's event stream as the local fleet back-end reads it: server-sent events cut
// into lines ("event:", "data:", comments after ":", an empty line ends an event), and the round
// record that "round" events carry.
//
//   event: round\ndata: {"round": 1, ...}\n\n   -> FleetEvent{"round", "{\"round\": 1, ...}"}
//
// A body may arrive in any pieces; "\r\n" line ends read as "\n". An event whose closing empty
// line never arrives is not delivered. Plain value types; any thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

struct AgentMessageContext;

// The editor context of a prompt as the plain text sent to the fleet server: project, active
// file, preview, selected element, code selection, attachments, the first three preview errors and
// diagnostics, one line each (the element's detail lines indented below it); none when there is no
// context or nothing to say.
[[nodiscard]] std::optional<QString>
serializeAgentContext(const std::optional<AgentMessageContext>& context);

struct FleetEvent {
    QString name;
    QString data;

    // "FleetEvent(name, data)"
    [[nodiscard]] QString toString() const;
    friend bool operator==(const FleetEvent&, const FleetEvent&) = default;
};

class FleetSseParser {
public:
    // The events the piece completes, in order.
    [[nodiscard]] std::vector<FleetEvent> addChunk(const QString& piece);

private:
    void handleLine(QStringView line, std::vector<FleetEvent>& events);

    QString m_buffer;
    std::optional<QString> m_name;
    QStringList m_data;
};

// One round of the server's agent loop; missing texts are empty and missing numbers 0.
struct FleetStep {
    std::int64_t round = 0;
    QString action;
    QString role;
    QString model;
    QString input;
    QString output;
    std::int64_t ms = 0;
    QString thinking;
    QString raw;
    QString rawIn;
    std::int64_t outTokens = 0;
    std::int64_t promptTokens = 0;

    // None unless the text is a JSON object whose numbers are numbers (fractions cut) and whose
    // texts are texts.
    [[nodiscard]] static std::optional<FleetStep> tryParse(const QString& text);
};

} // namespace quorl
