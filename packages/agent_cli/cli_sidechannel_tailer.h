#pragma once

// Follows the transcript the agent CLI writes for one running session and publishes its events.
//
// Every 100 ms (on the engine's clock) it reads, on the engine's file worker, only the bytes
// appended since the last read, cuts them into lines and parses each line. Polls never overlap: a
// tick that comes while a read is out does nothing. The parser lives as long as the tailer, so
// tool calls are reported once and a local command can wait across reads for its output.
//
// Owned by the back-end that spawned the session; created, used and destroyed on one engine's
// thread. Events are delivered asynchronously, after the poll that read them.

#include "agent_cli/appended_file_reader.h"
#include "agent_cli/cli_transcript_parser.h"

#include "async/lifetime.h"
#include "async/serial_turns.h"
#include "async/stream.h"
#include "async/task.h"
#include "engine/timer.h"

#include <memory>

namespace quorl {

class CliSidechannelTailer {
public:
    struct Options {
        Duration interval = Duration::fromMilliseconds(100);
        // At most this much is read per poll; more waits for the next one.
        qint64 readBudget = qint64(8) << 20;
        qint64 maxLineBytes = JsonLinesCutter::kDefaultMaxCarry;
    };

    // `startOffset`: 0 for a new session, the transcript's length for a resumed one, so that
    // old lines are not told again.
    CliSidechannelTailer(QString path, qint64 startOffset);
    CliSidechannelTailer(QString path, qint64 startOffset, Options options);
    ~CliSidechannelTailer();

    [[nodiscard]] Stream<CliTranscriptEvent> events() const { return m_events.stream(); }
    [[nodiscard]] const QString& path() const { return m_path; }

    // Starts polling and polls at once; a second call does nothing.
    void start();
    // Reads what was appended by now, as each tick does; waits for a poll still out first.
    [[nodiscard]] Task<> pollNow() { return poll(); }
    // Stops polling after one last poll; a last line without its line break is parsed then.
    [[nodiscard]] Task<> stop();
    // Stops, then closes the event stream.
    [[nodiscard]] Task<> dispose();

private:
    Task<> poll();
    void absorb(QByteArrayView bytes);
    void publish(std::vector<CliTranscriptEvent>& events);

    QString m_path;
    Options m_options;
    std::shared_ptr<AppendedFileReader> m_reader;
    JsonLinesCutter m_cutter;
    CliTranscriptParser m_parser;
    SerialTurns m_polls;
    Timer m_timer;
    bool m_started = false;
    StreamController<CliTranscriptEvent> m_events;
    LifetimeToken m_lifetime;
};

} // namespace quorl
