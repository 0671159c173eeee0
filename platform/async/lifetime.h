#pragma once

// Lifetime tokens: how work that outlives a call learns that the object it works for is gone.
//
// The owner holds a LifetimeToken as a member. Work that may run after the owner is destroyed (a
// coroutine waiting on a task, a microtask, a post-frame callback) holds a LifetimeWatch taken
// from it; the watch never keeps the owner alive, it only answers whether the owner still exists.
//
// A coroutine of the owner awaits through the token, so it cannot touch the owner after it died:
//
//   Task<> Loader::reload()
//   {
//       auto reading = m_lifetime.guard(m_files.readFile(m_path));
//       const std::optional<Result<QString>> text = co_await std::move(reading);
//       if (!text)
//           co_return;            // the loader is gone: touch none of its members
//       m_text = ...;
//   }
//
// The guarded await yields the task's value only while the owner lives (a task of void yields
// whether the owner lives), so the value cannot be used without the check. Callbacks are wrapped
// the same way: scheduleMicrotask(m_lifetime.bind([this] { notifyListeners(); })).
//
// Declare the token as the owner's last member: it ends first, so nothing that the owner's other
// members do while they are destroyed reaches the owner through a watch. Owners that end their
// work before they are destroyed (a disposed state) call end().
//
// Token, watches and guarded awaits are used on the owner's engine thread.

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorl {

template <class Awaitable> class WhileAlive;

class LifetimeWatch {
public:
    // Watches nothing: never alive.
    LifetimeWatch() = default;

    [[nodiscard]] bool alive() const { return !m_token.expired(); }

    // Awaits `awaitable` (a task, a delay, a turn); see WhileAlive.
    template <class Awaitable> [[nodiscard]] WhileAlive<Awaitable> guard(Awaitable awaitable) const
    {
        return WhileAlive<Awaitable>(*this, std::move(awaitable));
    }

    // `callback` wrapped so that it runs only while the owner lives.
    template <class Callback> [[nodiscard]] auto bind(Callback callback) const
    {
        return [owner = *this, callback = std::move(callback)]() mutable {
            if (owner.alive())
                callback();
        };
    }

private:
    friend class LifetimeToken;
    explicit LifetimeWatch(std::weak_ptr<const char> token)
        : m_token(std::move(token))
    {}

    std::weak_ptr<const char> m_token;
};

class LifetimeToken {
public:
    LifetimeToken() = default;
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;

    [[nodiscard]] LifetimeWatch watch() const { return LifetimeWatch(m_token); }
    // Ends the lifetime before the token is destroyed; every watch sees it at once.
    void end() { m_token.reset(); }
    [[nodiscard]] bool ended() const { return !m_token; }

    template <class Awaitable> [[nodiscard]] WhileAlive<Awaitable> guard(Awaitable awaitable) const
    {
        return watch().guard(std::move(awaitable));
    }
    template <class Callback> [[nodiscard]] auto bind(Callback callback) const
    {
        return watch().bind(std::move(callback));
    }

private:
    std::shared_ptr<const char> m_token = std::make_shared<const char>('\0');
};

// The guarded await: awaits the task (or any awaitable: a delay, a turn), then yields its value
// while the owner lives and nothing once it is gone; an awaitable of void yields whether the
// owner lives. What was awaited runs to its end either way, and its value is destroyed at once
// when nobody may have it (a turn taken after the owner died ends at once). Awaited once, by name:
//
//   auto saving = m_lifetime.guard(save());
//   if (!co_await std::move(saving))
//       co_return;
template <class Awaitable> class WhileAlive {
    // A task gives its awaiter through operator co_await; other awaitables are their own.
    static decltype(auto) awaiterOf(Awaitable& awaitable)
    {
        if constexpr (requires { awaitable.operator co_await(); })
            return awaitable.operator co_await();
        else
            return (awaitable);
    }
    using Value = decltype(awaiterOf(std::declval<Awaitable&>()).await_resume());
    // The awaiter is asked afresh at each step, which suits awaiters that hold no state of their
    // own (a task's) or are the awaitable itself; and the waiting coroutine always suspends.
    static_assert(std::is_void_v<decltype(awaiterOf(std::declval<Awaitable&>())
                                              .await_suspend(std::coroutine_handle<>()))>,
                  "guard() takes awaitables whose await_suspend returns void");

public:
    using Outcome =
        std::conditional_t<std::is_void_v<Value>, bool, std::optional<std::remove_cvref_t<Value>>>;

    WhileAlive(LifetimeWatch owner, Awaitable awaitable)
        : m_owner(std::move(owner))
        , m_awaitable(std::move(awaitable))
    {}

    bool await_ready() { return awaiterOf(m_awaitable).await_ready(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        awaiterOf(m_awaitable).await_suspend(waiting);
    }
    [[nodiscard]] Outcome await_resume()
    {
        if constexpr (std::is_void_v<Value>) {
            awaiterOf(m_awaitable).await_resume();
            return m_owner.alive();
        } else {
            Outcome value(awaiterOf(m_awaitable).await_resume());
            if (!m_owner.alive())
                value.reset();
            return value;
        }
    }

private:
    LifetimeWatch m_owner;
    Awaitable m_awaitable;
};

} // namespace quorl
