#pragma once

// A scheduler with frames driven by hand, a ticker provider over it, and an engine context for
// issue reports: what the animation tests run controllers on.

#include "toolkit/foundation/issues.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/scheduler/ticker.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <memory>
#include <vector>

namespace tk::animation_test_support {

class FrameDriver : public TickerProvider {
public:
    FrameDriver()
    {
        m_engine.slot<IssueSink>().setHook([this](const Issue& i) { issues.push_back(i.message); });
    }

    std::unique_ptr<Ticker> createTicker(Ticker::TickCallback onTick) override
    {
        return std::make_unique<Ticker>(scheduler, std::move(onTick));
    }
    bool animationsDisabled() const override { return reducedMotion; }

    // Runs a frame `ms` after the previous one (the first frame is at time 0).
    void frameAfter(std::int64_t ms)
    {
        m_now += ms;
        scheduler.drawFrame(Duration::fromMilliseconds(m_now));
    }
    // Frames every 16 ms until nothing asks for one (at most `limit` frames).
    int settle(int limit = 1000)
    {
        int frames = 0;
        while (scheduler.hasScheduledFrame() && frames < limit) {
            frameAfter(16);
            ++frames;
        }
        return frames;
    }

    bool reducedMotion = false;
    std::vector<QString> issues;

private:
    std::shared_ptr<quorl::FakeClock> m_clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext m_engine{{m_clock, QStringLiteral("test")}};
    quorl::EngineContext::Scope m_scope{m_engine};

public:
    Scheduler scheduler;

private:
    std::int64_t m_now = -16;
};

} // namespace tk::animation_test_support
