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

void EngineShutdown::addStep(QString label, std::function<Task<Result<void>>()> action)
{
    m_steps.push_back({std::move(label), std::move(action)});
}

Task<ShutdownReport> EngineShutdown::run(std::int64_t deadlineMicros, Duration minimumStep)
{
    if (m_started)
        co_return ShutdownReport{};
    m_started = true;
    auto running = runShutdownSteps(m_steps, deadlineMicros, minimumStep);
    co_return co_await std::move(running);
}

} // namespace quorl
