/*
 * Serves code on an engine's thread from two per-engine slots: the record the host filled in,
 * which holds the start data and the way to ask for the end, and the collection of shutdown steps.
 * Steps gather in two lists that are joined when read, and run() carries out the joined list once.
 */
#include "engine_host/hosted_engine.h"

namespace quorl {

const EngineStart& currentEngineStart()
{
    return EngineContext::require().slot<HostedEngine>().start;
}

void requestEngineEnd()
{
    const HostedEngine& hosted = EngineContext::require().slot<HostedEngine>();
    if (hosted.requestEnd)
        hosted.requestEnd();
}

EngineShutdown& EngineShutdown::current()
{
    return EngineContext::require().slot<EngineShutdown>();
}

void EngineShutdown::addStep(QString label, std::function<Task<Result<void>>()> action,
                             StepOrder order)
{
    (order == StepOrder::last ? m_lastSteps : m_steps)
        .push_back({std::move(label), std::move(action)});
}

std::vector<ShutdownStep> EngineShutdown::steps() const
{
    // Adding "window" as a last step and then "git" in turn gives git, window: the list a step is
    // in counts before the time it was added.
    std::vector<ShutdownStep> all = m_steps;
    all.insert(all.end(), m_lastSteps.begin(), m_lastSteps.end());
    return all;
}

Task<ShutdownReport> EngineShutdown::run(std::int64_t deadlineMicros, Duration minimumStep)
{
    if (m_started)
        co_return ShutdownReport{};
    // Set before the co_await below, because another run() call can come in while this one is
    // suspended.
    m_started = true;
    // Copied so that a setObserver() call during the run changes nothing here: the observer told
    // of the start is also told of the finish.
    const ShutdownObserver observer = m_observer;
    // The run works on this snapshot; a step added from here on is not part of it.
    std::vector<ShutdownStep> all = steps();
    if (observer.started) {
        QStringList labels;
        for (const ShutdownStep& step : all)
            labels << step.label;
        observer.started(labels);
    }
    auto running =
        runShutdownSteps(std::move(all), deadlineMicros, minimumStep, observer.stepFailed);
    ShutdownReport report = co_await std::move(running);
    if (observer.finished)
        observer.finished(report);
    co_return report;
}

} // namespace quorl
