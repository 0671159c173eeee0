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

#include "async/task.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorl {

template <class T> class WhileAlive;

class LifetimeWatch {
public:
    // Watches nothing: never alive.
    LifetimeWatch() = default;

    [[nodiscard]] bool alive() const { return !m_token.expired(); }

    // Awaits `task`; see WhileAlive.
    template <class T> [[nodiscard]] WhileAlive<T> guard(Task<T> task) const
    {
        return WhileAlive<T>(*this, std::move(task));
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

    template <class T> [[nodiscard]] WhileAlive<T> guard(Task<T> task) const
    {
        return watch().guard(std::move(task));
    }
    template <class Callback> [[nodiscard]] auto bind(Callback callback) const
    {
        return watch().bind(std::move(callback));
    }

private:
    std::shared_ptr<const char> m_token = std::make_shared<const char>('\0');
};

// The guarded await: awaits the task, then yields its value while the owner lives and nothing
// once it is gone (a task of void yields whether the owner lives). The task runs to its end in
// either case; only its result is dropped. Awaited once, by name:
//
//   auto saving = m_lifetime.guard(save());
//   if (!co_await std::move(saving))
//       co_return;
template <class T> class WhileAlive {
public:
    using Outcome = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    WhileAlive(LifetimeWatch owner, Task<T> task)
        : m_owner(std::move(owner))
        , m_task(std::move(task))
    {}

    bool await_ready() const noexcept { return m_task.isReady(); }
    void await_suspend(std::coroutine_handle<> waiting) noexcept
    {
        m_task.operator co_await().await_suspend(waiting);
    }
    [[nodiscard]] Outcome await_resume()
    {
        if constexpr (std::is_void_v<T>) {
            m_task.operator co_await().await_resume();
            return m_owner.alive();
        } else {
            if (!m_owner.alive())
                return std::nullopt;
            return Outcome(m_task.operator co_await().await_resume());
        }
    }

private:
    LifetimeWatch m_owner;
    Task<T> m_task;
};

} // namespace quorl
