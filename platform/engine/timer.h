#pragma once

// A one-shot or periodic timer on the current engine's clock. Owning the Timer owns the pending
// callback: destroying or cancelling it guarantees the callback will not run, so a destroyed
// receiver is never called. Before the callback runs, the engine's pending microtasks run.
//
// Created, used and destroyed on its engine's thread.

#include "base/value.h"
#include "engine/clock.h"

#include <functional>
#include <memory>

namespace quorl {

class EngineContext;

class Timer {
public:
    Timer() = default;
    ~Timer() { cancel(); }
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Runs `callback` once after `delay`.
    [[nodiscard]] static Timer singleShot(Duration delay, std::function<void()> callback);
    // Runs `callback` every `interval` until cancelled (the next period starts after a callback).
    [[nodiscard]] static Timer periodic(Duration interval, std::function<void()> callback);

    // Forgets the pending callback, if any.
    void cancel();
    // True while a callback is scheduled: not yet fired (for a one-shot timer) and not cancelled.
    bool isActive() const { return m_state && m_state->id != 0; }

private:
    struct State {
        Clock* clock = nullptr;
        EngineContext* engine = nullptr;
        TimerId id = 0;
        Duration interval{};
        bool periodic = false;
        std::function<void()> callback;
    };

    static Timer start(Duration delay, bool periodic, std::function<void()> callback);
    static void arm(const std::shared_ptr<State>& state, Duration delay);

    std::shared_ptr<State> m_state;
};

} // namespace quorl
