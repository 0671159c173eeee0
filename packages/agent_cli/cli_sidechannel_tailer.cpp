/*
 * Moves a transcript's new bytes through the reader, the line cutter, the parser and the event
 * stream, in that order. Only the read runs on the file worker; the rest happens after the awaited
 * result is back. Timer ticks, pollNow() and stop() share poll(), whose turn from m_polls keeps
 * the bytes in file order.
 */
#include "agent_cli/cli_sidechannel_tailer.h"

#include "async/file_tasks.h"
#include "async/worker.h"

namespace quorl {

CliSidechannelTailer::CliSidechannelTailer(QString path, qint64 startOffset)
    : CliSidechannelTailer(std::move(path), startOffset, Options{})
{}

CliSidechannelTailer::CliSidechannelTailer(QString path, qint64 startOffset, Options options)
    : m_path(std::move(path))
    , m_options(options)
    , m_reader(std::make_shared<AppendedFileReader>(m_path, startOffset))
    , m_cutter(options.maxLineBytes)
{}

CliSidechannelTailer::~CliSidechannelTailer() = default;

void CliSidechannelTailer::start()
{
    if (m_started)
        return;
    m_started = true;
    m_timer = Timer::periodic(m_options.interval, m_lifetime.bind([this] {
        if (!m_polls.busy()) {
            auto polling = poll();
        }
    }));
    auto polling = poll();
}

Task<> CliSidechannelTailer::stop()
{
    // A later start() works again and goes on with the same reader, cutter and parser.
    m_started = false;
    m_timer.cancel();
    // Waits for a poll still out, then reads once more.
    auto last = m_lifetime.guard(poll());
    if (!co_await std::move(last))
        co_return;
    // Must follow the last poll, whose bytes may still complete the held line.
    const QString rest = m_cutter.takeRest();
    if (!rest.isEmpty()) {
        std::vector<CliTranscriptEvent> events;
        m_parser.parseLine(rest, events);
        publish(events);
    }
}

Task<> CliSidechannelTailer::dispose()
{
    auto stopping = m_lifetime.guard(stop());
    if (!co_await std::move(stopping))
        co_return;
    m_events.close();
}

Task<> CliSidechannelTailer::poll()
{
    auto waiting = m_lifetime.guard(m_polls.next());
    // The turn is held until poll() returns, so absorb() is done before the next read begins.
    std::optional<SerialTurns::Turn> turn = co_await std::move(waiting);
    if (!turn)
        co_return;
    // The job shares ownership of the reader, which therefore outlives a tailer destroyed during
    // the read.
    auto reading = m_lifetime.guard(
        runOnWorker(fileWorker(), [reader = m_reader, budget = m_options.readBudget] {
            return reader->readAppended(budget);
        }));
    std::optional<Result<QByteArray>> read = co_await std::move(reading);
    // A failed read is tried again on the next tick, from the same offset.
    if (!read || !read->has_value() || (*read)->isEmpty())
        co_return;
    absorb(**read);
}

void CliSidechannelTailer::absorb(QByteArrayView bytes)
{
    std::vector<CliTranscriptEvent> events;
    m_cutter.appendBytes(
        bytes, [&](QByteArrayView line) { m_parser.parseLineUtf8(line, events); },
        [&](qint64) {
            // Goes into the same list as the parsed events, so the warning keeps its place among
            // them.
            events.emplace_back(CliTranscriptWarningEvent{
                QStringLiteral("A transcript line longer than %1 bytes was skipped")
                    .arg(m_options.maxLineBytes)});
        });
    publish(events);
}

void CliSidechannelTailer::publish(std::vector<CliTranscriptEvent>& events)
{
    for (CliTranscriptEvent& event : events)
        m_events.add(std::move(event));
}

} // namespace quorl
