/*
 * Takes the process through its exit as a chain of stages, each started by the end of the one
 * before. requestExit() starts the shutdown steps of the running engines, the last engine to
 * report starts the child sweep, the sweep's callback stops the threads, and the last engine gone
 * or the grace timer ends the process. Cleanup reports, thread ends and the timer check m_stage
 * first and do nothing when it is not theirs.
 */
#include "engine_host/exit_coordinator.h"

#include "engine_host/engine_host.h"
#include "engine_host/signal_watcher.h"

#include <QTimer>

#include <csignal>

namespace quorl {

ExitCoordinator::ExitCoordinator(EngineHost& host)
    : m_host(host)
{
    if (host.m_options.exit.watchSignals) {
        m_signals = std::make_unique<SignalWatcher>([this](int signal) {
            requestExit(signal == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
        });
    }
}

ExitCoordinator::~ExitCoordinator() = default;

void ExitCoordinator::requestExit(const QString& reason)
{
    if (m_stage != Stage::Idle) {
        m_host.log(LogLevel::Info, u"exit", reason + u": already exiting");
        return;
    }
    m_stage = Stage::CleaningUp;
    const std::vector<EngineId> running = m_host.takeRunningForExit();
    m_host.log(LogLevel::Info, u"exit",
               reason + u": ending " + QString::number(m_host.engines().size()) + u" engines");
    // Engines already ending on their own go on with that; the stop below waits for them.
    const std::int64_t deadline = m_host.shutdownDeadline();
    // The set is complete before the first engine starts its steps: with engines 1 and 2, a report
    // from 1 leaves {2}, and the sweep waits for 2 as well.
    m_cleaningUp.insert(running.begin(), running.end());
    for (EngineId engine : running)
        m_host.runShutdown(engine, deadline, [this, engine] { cleanupFinished(engine); });
    if (m_cleaningUp.empty())
        sweep();
}

void ExitCoordinator::cleanupFinished(EngineId engine)
{
    // erase() returns 0 for an engine that is not in the set, so a repeated report cannot start
    // the sweep a second time.
    if (m_stage != Stage::CleaningUp || !m_cleaningUp.erase(engine))
        return;
    if (m_cleaningUp.empty())
        sweep();
}

void ExitCoordinator::sweep()
{
    m_stage = Stage::Sweeping;
    m_host.sweepChildren(std::nullopt, [this] { stopEngines(); });
}

void ExitCoordinator::stopEngines()
{
    m_stage = Stage::Stopping;
    // With no engine left there is no thread end to wait for, so the exit goes on at once instead
    // of sitting out the grace time.
    if (!m_host.hasEngines()) {
        finish();
        return;
    }
    m_host.stopAllThreads();
    const auto grace = int(m_host.m_options.exit.stopGrace.inMilliseconds());
    // The guard is the timer's context object: Qt drops the callback once that object is
    // destroyed, so `this` is not used after it.
    QTimer::singleShot(grace, m_host.m_guard.get(), [this] {
        if (m_stage != Stage::Stopping)
            return;
        for (EngineId engine : m_host.engines())
            m_host.log(LogLevel::Warning, u"exit",
                       m_host.start(engine)->name + u" did not end in time");
        finish();
    });
}

void ExitCoordinator::engineFinished()
{
    if (m_stage == Stage::Stopping && !m_host.hasEngines())
        finish();
}

void ExitCoordinator::finish()
{
    if (m_stage == Stage::Done)
        return;
    // Set before exitProcess runs: that is a callback from the options, and if it returns, a later
    // call of finish() must not run it again.
    m_stage = Stage::Done;
    m_host.log(LogLevel::Info, u"exit", QStringLiteral("done"));
    m_host.m_options.exit.exitProcess(0);
}

} // namespace quorl
