#pragma once

// A value that arrives once, awaited by one coroutine: the ask card's answer, the person's
// decision on a tool request. complete() hands the value over (later calls do nothing) and
// resumes the waiting coroutine at once. Engine thread only.

#include <coroutine>
#include <memory>
#include <optional>

namespace quorl {

template <class T> class OneShot {
public:
    OneShot()
        : m_state(std::make_shared<State>())
    {}

    void complete(T value) const
    {
        if (m_state->value)
            return;
        m_state->value = std::move(value);
        if (auto waiting = std::exchange(m_state->waiting, {}))
            waiting.resume();
    }
    [[nodiscard]] bool isCompleted() const { return m_state->value.has_value(); }

    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiting;
    };

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {}
        bool await_ready() const { return m_state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) { m_state->waiting = waiting; }
        T await_resume() const { return *m_state->value; }

    private:
        std::shared_ptr<State> m_state;
    };
    [[nodiscard]] Awaiter wait() const { return Awaiter(m_state); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
