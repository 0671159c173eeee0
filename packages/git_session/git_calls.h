#pragma once

// The engine's callback operations as tasks: each awaits one request and gives its record, or
// throws the GitError it failed with. A reply that broke the decoding rules becomes a GitError of
// code internal, so the session's callers meet one failure type. The exception stays inside this
// package: the session catches it at its edge.
//
// Used on one engine's thread.

#include "git/sidecar_git_engine.h"

#include "async/task.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

[[nodiscard]] GitError asGitError(const GitOpError& failure);

template <class T> class GitCallAwaiter {
    struct State {
        std::optional<GitOp<T>> result;
        std::coroutine_handle<> waiting;
        bool suspended = false;
    };

public:
    explicit GitCallAwaiter(std::function<void(GitOpDone<T>)> start)
        : m_start(std::move(start))
    {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting)
    {
        m_state->waiting = waiting;
        m_start([state = m_state](GitOp<T> result) {
            state->result = std::move(result);
            if (state->suspended)
                state->waiting.resume();
        });
        if (m_state->result)
            return false;
        m_state->suspended = true;
        return true;
    }
    GitOp<T> await_resume() { return std::move(*m_state->result); }

private:
    std::function<void(GitOpDone<T>)> m_start;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Awaits `start` and gives its value; throws GitError on failure.
template <class T> Task<T> gitCall(std::function<void(GitOpDone<T>)> start)
{
    GitCallAwaiter<T> awaiter(std::move(start));
    GitOp<T> result = co_await std::move(awaiter);
    if (!result)
        throw asGitError(result.error());
    co_return std::move(*result);
}

// gitCall over any callable that takes the completion.
template <class T, class Start> Task<T> engineCall(Start start)
{
    return gitCall<T>(std::function<void(GitOpDone<T>)>(std::move(start)));
}

} // namespace quorl
