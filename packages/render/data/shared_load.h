#pragma once

// One asynchronous result that any number of callers wait for: a load shared by every element
// that asks for the same thing while it runs (a data file, a request, a record collection).
//
//   auto load = std::make_shared<QuorlSharedLoad<QString>>();
//   ... later, once:  load->settle(text);
//   ... any caller:   QuorlSharedLoadAwaiter<QString> waiting{load}; co_await waiting;
//                     const QString& text = load->result();
//
// Waiters resume from a microtask, never inside settle(), so a settling caller finishes its own
// work first. Engine thread only.

#include "async/task.h"
#include "engine/microtask_queue.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

template <class T> class QuorlSharedLoad {
public:
    [[nodiscard]] bool settled() const { return m_result.has_value(); }
    // The settled value; only after settled().
    [[nodiscard]] const T& result() const { return *m_result; }

    // Settles once; later calls change nothing.
    void settle(T value)
    {
        if (m_result)
            return;
        m_result.emplace(std::move(value));
        for (std::coroutine_handle<> waiter : std::exchange(m_waiting, {}))
            scheduleMicrotask([waiter] { waiter.resume(); });
        for (auto& callback : std::exchange(m_callbacks, {}))
            scheduleMicrotask(std::move(callback));
    }

    // Runs `callback` from a microtask once settled (at once from a microtask when it is).
    void whenSettled(std::function<void()> callback)
    {
        if (m_result)
            scheduleMicrotask(std::move(callback));
        else
            m_callbacks.push_back(std::move(callback));
    }

    void addWaiter(std::coroutine_handle<> waiter) { m_waiting.push_back(waiter); }

private:
    std::optional<T> m_result;
    std::vector<std::coroutine_handle<>> m_waiting;
    std::vector<std::function<void()>> m_callbacks;
};

template <class T> struct QuorlSharedLoadAwaiter {
    std::shared_ptr<QuorlSharedLoad<T>> load;
    bool await_ready() const noexcept { return load->settled(); }
    void await_suspend(std::coroutine_handle<> waiter) { load->addWaiter(waiter); }
    void await_resume() const noexcept {}
};

} // namespace quorl
