#pragma once

// The handle of a listener registration (a stream subscription, a notifier listener). Owning it
// keeps the listener registered; cancel() or destroying the handle removes it, after which the
// listener is never called again, also not for events already on their way.

#include <functional>

namespace quorl {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {}
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept
        : m_cancel(std::move(other.m_cancel))
    {
        other.m_cancel = nullptr;
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::move(other.m_cancel);
            other.m_cancel = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel()
    {
        if (auto cancel = std::move(m_cancel)) {
            m_cancel = nullptr;
            cancel();
        }
    }
    // True until cancelled (a closed stream's subscription stays "active" but hears nothing).
    bool isActive() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};

} // namespace quorl
