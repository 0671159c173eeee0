#pragma once

// A one-shot cancellation signal: whoever holds the token may cancel it once; whoever runs the
// work checks isCancelled at its own safe points, or asks to be called when it happens (to abort a
// network request in flight). Copies share one state, so the token can be handed to the work and
// kept by its starter. Thread-safe; callbacks run on the thread that cancels, outside the lock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace quorl {

class CancelToken {
public:
    using CallbackId = std::uint64_t;

    CancelToken()
        : m_state(std::make_shared<State>())
    {}

    // Cancels the token and runs the callbacks registered so far; later calls do nothing.
    void cancel()
    {
        std::map<CallbackId, std::function<void()>> callbacks;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->cancelled)
                return;
            m_state->cancelled = true;
            callbacks.swap(m_state->callbacks);
        }
        for (auto& [id, callback] : callbacks)
            callback();
    }
    [[nodiscard]] bool isCancelled() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->cancelled;
    }

    // Runs `callback` once when the token is cancelled: at once (and answers 0) when it already
    // is. forget() with the answer drops a callback that has not run.
    CallbackId onCancel(std::function<void()> callback)
    {
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->cancelled) {
                const CallbackId id = ++m_state->nextId;
                m_state->callbacks.emplace(id, std::move(callback));
                return id;
            }
        }
        callback();
        return 0;
    }
    void forget(CallbackId id) const
    {
        // The callback is destroyed outside the lock: it may hold the last copy of this token.
        std::function<void()> dropped;
        const std::shared_ptr<State> state = m_state;
        std::lock_guard lock(state->mutex);
        if (auto it = state->callbacks.find(id); it != state->callbacks.end()) {
            dropped = std::move(it->second);
            state->callbacks.erase(it);
        }
    }

private:
    struct State {
        mutable std::mutex mutex;
        bool cancelled = false;
        CallbackId nextId = 0;
        std::map<CallbackId, std::function<void()>> callbacks;
    };
    std::shared_ptr<State> m_state;
};

} // namespace quorl
