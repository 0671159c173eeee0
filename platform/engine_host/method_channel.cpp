/*
 * Turns the messenger's answer callback into a task that a coroutine can await. Callback and
 * awaiter share one PendingAnswer, and whichever comes second finds what the first left: a stored
 * response means the coroutine does not suspend, a stored handle is resumed. The struct has no
 * lock, so both sides must run on the engine's thread.
 */
#include "engine_host/method_channel.h"

#include "engine_host/engine_messenger.h"

#include <coroutine>
#include <optional>

namespace quorl {

namespace {

// Where the answer waits for the coroutine that asked, or the coroutine for the answer.
struct PendingAnswer {
    std::optional<MethodResponse> response;
    std::coroutine_handle<> waiting;
};

class AnswerAwaiter {
public:
    explicit AnswerAwaiter(std::shared_ptr<PendingAnswer> pending)
        : m_pending(std::move(pending))
    {}
    bool await_ready() const noexcept { return m_pending->response.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) { m_pending->waiting = waiting; }
    // Moves the response out, so an answer can be awaited once; invokeMethod() does so in its
    // single co_await.
    MethodResponse await_resume() { return std::move(*m_pending->response); }

private:
    std::shared_ptr<PendingAnswer> m_pending;
};

} // namespace

Task<MethodResponse> MethodChannel::invokeMethod(QString method, Value arguments) const
{
    auto pending = std::make_shared<PendingAnswer>();
    EngineMessenger::current().invokeMethod(
        m_name, method, arguments, [pending](const MethodResponse& response) {
            pending->response = response;
            // The handle is taken out before it is resumed, as resume() may run the coroutine to
            // its end and a handle left behind would refer to a finished frame.
            if (auto waiting = std::exchange(pending->waiting, {}))
                waiting.resume();
        });
    AnswerAwaiter answer(pending);
    co_return co_await answer;
}

void MethodChannel::setMethodCallHandler(ChannelEndpoint::Handler handler) const
{
    EngineMessenger::current().setMethodCallHandler(m_name, std::move(handler));
}

} // namespace quorl
