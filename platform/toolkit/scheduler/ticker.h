#pragma once

// A Ticker calls its callback once per frame, in the scheduler's transient phase, with the time
// elapsed since it started ticking. Animation controllers run on tickers.
//
// A ticker can be muted (TickerMode turns it off under a hidden subtree): a muted ticker stays
// active and keeps its start time, but asks for no frames and is not called, so a hidden
// animation costs nothing; when unmuted it resumes at the time that passed meanwhile.
//
// The owner (usually a state, through a TickerProvider) must stop or destroy its tickers before
// the scheduler goes. Used on the engine's thread only.

#include "base/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tk {

using quorl::Duration;

class Scheduler;

class Ticker {
public:
    using TickCallback = std::function<void(Duration elapsed)>;

    Ticker(Scheduler& scheduler, TickCallback onTick);
    virtual ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    // Starts ticking from the next frame; the first tick reports zero elapsed time. Starting a
    // ticker that is already active is reported and ignored.
    void start();
    // Stops ticking; the ticker may be started again.
    void stop();

    // Active: started and not stopped. Ticking: active and not muted.
    bool isActive() const { return m_startTime.has_value() || m_waitingForFirstFrame; }
    bool isTicking() const { return isActive() && !m_muted; }
    bool muted() const { return m_muted; }
    void setMuted(bool muted);

private:
    void scheduleTick();
    void unscheduleTick();
    void tick(Duration timeStamp);

    Scheduler& m_scheduler;
    TickCallback m_onTick;
    std::optional<Duration> m_startTime;
    bool m_waitingForFirstFrame = false;
    bool m_muted = false;
    std::uint64_t m_callbackId = 0;
};

// Makes tickers for an animation controller; the provider decides whether they are muted and
// whether animations are to be shortened for reduced motion.
class TickerProvider {
public:
    virtual ~TickerProvider();
    [[nodiscard]] virtual std::unique_ptr<Ticker> createTicker(Ticker::TickCallback onTick) = 0;
    // Whether the user asked for less motion (the platform's setting where the provider sits).
    virtual bool animationsDisabled() const { return false; }
};

} // namespace tk
