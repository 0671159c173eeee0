#pragma once

// One outcome that several coroutines wait for: the first asker starts the work, later askers
// await the same outcome instead of starting it again (concurrent loads of one file share one
// load). Waiters resume in microtasks after the outcome is set, in the order they began to wait.
//
// Copies share the outcome. Used on one engine's thread. A waiter must stay alive until the
// outcome is set (a coroutine awaiting it is not destroyed while suspended).

#include "engine/microtask_queue.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

template <class T> class SharedOutcome {
    struct State {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {}
        bool await_ready() const noexcept { return m_state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) { m_state->waiters.push_back(waiting); }
        T await_resume() const { return *m_state->value; }

    private:
        std::shared_ptr<State> m_state;
    };

    void set(T value)
    {
        m_state->value = std::move(value);
        for (std::coroutine_handle<> waiting : std::exchange(m_state->waiters, {}))
            scheduleMicrotask([waiting] { waiting.resume(); });
    }
    [[nodiscard]] bool isSet() const { return m_state->value.has_value(); }
    [[nodiscard]] Awaiter wait() const { return Awaiter(m_state); }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace quorl
