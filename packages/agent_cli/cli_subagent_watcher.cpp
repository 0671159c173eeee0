/*
 * Publishes the list of sub-agents that are running, as seen by polling their folder on a timer.
 * start() first lists the folder and ignores what is already there, so only later arrivals are
 * shown. Each poll replaces m_tracks with the reader's rows, and publish() sends them without the
 * ignored ones. The reader is used only in file worker jobs, which get m_ignored as a copy.
 */
#include "agent_cli/cli_subagent_watcher.h"

#include "agent_cli/cli_subagent_folder_reader.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "base/log_sink.h"

#include <algorithm>

namespace quorl {

CliSubagentWatcher::CliSubagentWatcher(QString folder)
    : CliSubagentWatcher(std::move(folder), Options{})
{}

CliSubagentWatcher::CliSubagentWatcher(QString folder, Options options)
    : m_folder(std::move(folder))
    , m_options(options)
    , m_reader(std::make_shared<CliSubagentFolderReader>(m_folder, kMaxTracked, options.readBudget))
{}

CliSubagentWatcher::~CliSubagentWatcher() = default;

std::vector<AgentSubagentStatus> CliSubagentWatcher::current() const
{
    std::vector<AgentSubagentStatus> shown;
    for (const AgentSubagentStatus& track : m_tracks) {
        // Still needed after the reader's own filtering: a row may have been marked finished since
        // the last poll, or while one was out.
        if (!m_ignored.contains(track.id))
            shown.push_back(track);
    }
    // Stable: the order is partial where only some rows have a start time.
    std::stable_sort(shown.begin(), shown.end(), &AgentSubagentStatus::publishedBefore);
    return shown;
}

Task<> CliSubagentWatcher::start()
{
    if (m_timer.isActive())
        co_return;
    // A placeholder until the listing is back, so that a second start does nothing.
    m_timer = Timer::periodic(m_options.interval, [] {});
    auto listing = m_lifetime.guard(
        runOnWorker(fileWorker(), [reader = m_reader] { return reader->presentIds(); }));
    std::optional<QSet<QString>> present = co_await std::move(listing);
    // An inactive timer here means stop() was called during the listing, so polling must not
    // begin.
    if (!present || !m_timer.isActive())
        co_return;
    m_ignored.unite(*present);
    m_timer = Timer::periodic(m_options.interval, m_lifetime.bind([this] {
        if (!m_polls.busy()) {
            auto polling = poll();
        }
    }));
    auto first = m_lifetime.guard(poll());
    (void)co_await std::move(first);
}

void CliSubagentWatcher::stop()
{
    m_timer.cancel();
}

Task<> CliSubagentWatcher::dispose()
{
    stop();
    // Lets a poll still out finish before the stream ends.
    auto waiting = m_lifetime.guard(m_polls.next());
    // Holding the turn while closing makes a poll queued behind this one find the stream closed
    // and return.
    std::optional<SerialTurns::Turn> turn = co_await std::move(waiting);
    if (!turn)
        co_return;
    m_changes.close();
}

// Publishes at once instead of waiting for the next poll; marking the same id again publishes
// nothing.
void CliSubagentWatcher::markFinished(const QString& id)
{
    if (m_ignored.contains(id))
        return;
    m_ignored.insert(id);
    publish();
}

Task<std::optional<QString>> CliSubagentWatcher::toolUseIdIn(QString folder, QString id)
{
    auto reading = runOnWorker(fileWorker(), [folder = std::move(folder), id = std::move(id)] {
        return readSubagentToolUseId(folder, id);
    });
    co_return co_await std::move(reading);
}

Task<> CliSubagentWatcher::poll()
{
    auto waiting = m_lifetime.guard(m_polls.next());
    std::optional<SerialTurns::Turn> turn = co_await std::move(waiting);
    if (!turn || m_changes.isClosed())
        co_return;
    // The set is copied because markFinished() may change it while the worker reads.
    auto reading = m_lifetime.guard(runOnWorker(
        fileWorker(), [reader = m_reader, ignored = m_ignored] { return reader->poll(ignored); }));
    std::optional<SubagentFolderPoll> read = co_await std::move(reading);
    if (!read)
        co_return;
    for (const QString& id : read->leftOut)
        logEvent(LogLevel::Warning, u"subagents",
                 QStringLiteral("More than %1 sub-agents at once; %2 is not shown")
                     .arg(kMaxTracked)
                     .arg(id));
    // Stored even when nothing is flagged as changed: the reader does not flag rows it dropped as
    // ignored, and markFinished() has already published their removal.
    m_tracks = std::move(read->tracks);
    if (read->changed)
        publish();
}

// Sends the whole list each time, not a difference, so a listener needs only the latest one.
void CliSubagentWatcher::publish()
{
    m_changes.add(current());
}

} // namespace quorl
