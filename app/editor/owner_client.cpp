/*
 * Connects a window to the owner by exchanging lists, tagged by their first item, over message
 * ports. ensure() starts a connection attempt or joins the running one; the attempt finds or
 * starts the owner, sends "attach" and waits for "welcome". Replies come in through
 * State::receive, which settles the Answer that a coroutine is suspended on, and a timer settles
 * it empty when the owner stays silent. Coroutines share ownership of the State, while handlers,
 * timers and subscriptions hold it or the Answer weakly.
 */
#include "editor/owner_client.h"

#include "engine_host/engine_ports.h"
#include "engine_host/message_port.h"
#include "engine_host/port_registry.h"

#include "engine/microtask_queue.h"

#include <coroutine>
#include <vector>

namespace quorl {

namespace {

// One answer awaited with a time limit: the answer, or none when the time ran out first.
struct Answer {
    bool done = false;
    std::optional<Value> value;
    // Holds a single coroutine, so an Answer can be awaited by one caller only; Attempt is the
    // type for several.
    std::coroutine_handle<> waiting;
    Timer limit;

    // The first result wins: a reply that comes after the time limit, or a timer that fires after
    // the reply, changes nothing.
    void settle(std::optional<Value> result)
    {
        if (done)
            return;
        done = true;
        value = std::move(result);
        limit.cancel();
        // The coroutine is resumed from a microtask, so the message handler or timer that called
        // settle() finishes before the coroutine runs on.
        if (auto resume = std::exchange(waiting, {}))
            scheduleMicrotask([resume] { resume.resume(); });
    }
};

class AnswerAwaiter {
public:
    explicit AnswerAwaiter(std::shared_ptr<Answer> answer)
        : m_answer(std::move(answer))
    {}
    // An answer may have been settled before it is awaited; the coroutine then goes on without
    // suspending, as nobody would resume it.
    bool await_ready() const noexcept { return m_answer->done; }
    void await_suspend(std::coroutine_handle<> waiting) { m_answer->waiting = waiting; }
    std::optional<Value> await_resume() const { return m_answer->value; }

private:
    std::shared_ptr<Answer> m_answer;
};

// Starts the time limit at once, so callers create the answer just before they send the request.
// The timer belongs to the Answer and holds it weakly; a shared pointer would make the two keep
// each other alive.
std::shared_ptr<Answer> expectAnswer(Duration limit)
{
    auto answer = std::make_shared<Answer>();
    answer->limit = Timer::singleShot(limit, [weak = std::weak_ptr<Answer>(answer)] {
        if (auto pending = weak.lock())
            pending->settle(std::nullopt);
    });
    return answer;
}

Value message(std::initializer_list<Value> items)
{
    return Value::list(ValueList(items));
}

// A connection attempt that later callers of ensure() join.
struct Attempt {
    // Empty while the attempt runs. It must be set before the waiting coroutines resume, because
    // await_resume() dereferences it.
    std::optional<Result<void>> result;
    std::vector<std::coroutine_handle<>> waiting;
};

class AttemptAwaiter {
public:
    explicit AttemptAwaiter(std::shared_ptr<Attempt> attempt)
        : m_attempt(std::move(attempt))
    {}
    bool await_ready() const noexcept { return m_attempt->result.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) { m_attempt->waiting.push_back(waiting); }
    Result<void> await_resume() const { return *m_attempt->result; }

private:
    std::shared_ptr<Attempt> m_attempt;
};

} // namespace

// Tells failures of the owner itself from those of the link by prefix: "owner.startTimeout"
// counts, "link.noAnswer" does not.
bool isOwnerFailure(const Error& error)
{
    return error.kind.startsWith(u"owner.");
}

struct OwnerClient::State {
    Options options;
    MessagePort replies;
    // Set together with `connected` once the owner has welcomed the window, and cleared when the
    // owner is lost or the link is closed.
    std::optional<PortAddress> owner;
    bool connected = false;
    bool closed = false;
    // The answers being waited for, one for each kind of request. receive() picks between them by
    // the tag of the message.
    std::shared_ptr<Answer> welcome;
    std::shared_ptr<Answer> statusAnswer;
    std::shared_ptr<Answer> detached;
    std::shared_ptr<Attempt> attempt;
    // Each listener has a number, by which its subscription finds it again to remove it.
    std::vector<std::pair<int, std::function<void(const Value&)>>> listeners;
    int nextListener = 1;

    void log(const QString& text) const
    {
        if (options.log)
            options.log(text);
    }

    // Goes through a copy, because a listener may subscribe or cancel while it is called. A null
    // greeting reports that the owner was lost.
    void tell(const Value& greeting)
    {
        const auto listening = listeners;
        for (const auto& [id, listener] : listening)
            listener(greeting);
    }

    // Messages that are not a list starting with a string are ignored, as are unknown tags and
    // replies nobody has asked for.
    void receive(const Value& incoming)
    {
        if (!incoming.isList() || incoming.toList()->empty() ||
            !incoming.toList()->front().isString())
            return;
        const QString tag = incoming.toList()->front().toString();
        if (tag == u"welcome" && welcome)
            welcome->settle(incoming);
        else if (tag == u"status" && statusAnswer)
            statusAnswer->settle(incoming);
        else if (tag == u"detached" && detached)
            detached->settle(incoming);
        else if (tag == u"lost" && connected) {
            // The connection is cleared before the listeners hear of the loss: one that calls
            // ensure() right away would otherwise be told that it is still connected. It also
            // makes a second "lost" do nothing.
            connected = false;
            owner.reset();
            log(QStringLiteral("the owner has ended"));
            tell(Value());
        }
    }
};

OwnerClient::OwnerClient(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->options = std::move(options);
    // The handler is stored in a port that State owns, so a shared pointer here would keep State
    // alive for good.
    m_state->replies.setHandler([weak = std::weak_ptr<State>(m_state)](const Value& incoming) {
        if (auto state = weak.lock())
            state->receive(incoming);
    });
}

// Sends no "detach"; for that, close() must be awaited first.
OwnerClient::~OwnerClient()
{
    m_state->closed = true;
    m_state->replies.close();
}

bool OwnerClient::isConnected() const
{
    return m_state->connected;
}

Subscription OwnerClient::onGreeting(std::function<void(const Value& greeting)> listener)
{
    const int id = m_state->nextListener++;
    m_state->listeners.emplace_back(id, std::move(listener));
    // The weak pointer lets a subscription be cancelled after the client is gone.
    return Subscription([weak = std::weak_ptr<State>(m_state), id] {
        if (auto state = weak.lock())
            std::erase_if(state->listeners, [id](const auto& entry) { return entry.first == id; });
    });
}

namespace {

// Uses a running owner if one is registered; otherwise starts one and looks its port up repeatedly
// until it appears, the time runs out or the link is closed.
Task<Result<PortAddress>> findOrStartOwner(std::shared_ptr<OwnerClient::State> state)
{
    const QString name = kOwnerPortName.toString();
    if (std::optional<PortAddress> found = PortRegistry::lookup(name))
        co_return *found;
    if (!state->options.startOwner)
        co_return fail(QStringLiteral("owner.refusedToStart"),
                       QStringLiteral("no owner runs and this window cannot start one"));
    auto starting = state->options.startOwner();
    const Result<void> started = co_await std::move(starting);
    if (!started)
        co_return tl::unexpected(started.error());
    // The time waited is the sum of the pauses, not a clock reading: a limit of 10 s with pauses
    // of 100 ms allows 100 lookups. The pause must be longer than zero for the sum to reach the
    // limit.
    const std::int64_t waitedLimit = state->options.startTimeout.microseconds;
    std::int64_t waited = 0;
    while (waited < waitedLimit) {
        if (std::optional<PortAddress> found = PortRegistry::lookup(name))
            co_return *found;
        auto pausing = delay(state->options.lookupInterval);
        co_await std::move(pausing);
        waited += state->options.lookupInterval.microseconds;
        // The link may have been closed during the pause, so this is checked before the next
        // lookup.
        if (state->closed)
            co_return fail(QStringLiteral("owner.closed"), QStringLiteral("the link was closed"));
    }
    co_return fail(QStringLiteral("owner.startTimeout"),
                   QStringLiteral("the owner did not start within %1 s")
                       .arg(state->options.startTimeout.inMilliseconds() / 1000));
}

Task<Result<void>> connectOnce(std::shared_ptr<OwnerClient::State> state)
{
    auto finding = findOrStartOwner(state);
    const Result<PortAddress> owner = co_await std::move(finding);
    if (!owner)
        co_return tl::unexpected(owner.error());
    // Must be in place before "attach" is sent, since receive() drops a "welcome" that nobody
    // expects.
    state->welcome = expectAnswer(state->options.answerTimeout);
    const Result<void> sent = owner->send(message(
        {QStringLiteral("attach"), state->replies.address().toValue(), controlPort().toValue()}));
    if (!sent)
        co_return tl::unexpected(sent.error());
    AnswerAwaiter waiting(state->welcome);
    const std::optional<Value> welcome = co_await waiting;
    state->welcome.reset();
    // A welcome holds the tag, the greeting and the owner's control address, so fewer than three
    // items count as no answer. No value at all means that the time ran out.
    if (!welcome || welcome->toList()->size() < 3)
        co_return fail(QStringLiteral("link.noAnswer"),
                       QStringLiteral("the owner did not answer the attach"));
    const std::optional<PortAddress> ownerControl =
        PortAddress::fromValue(welcome->toList()->at(2));
    // Asks for a "lost" message on the reply port when the owner ends; receive() turns it into the
    // loss of the connection.
    if (ownerControl)
        (void)addExitListener(*ownerControl, state->replies.address(),
                              message({QStringLiteral("lost")}));
    // Both fields are set before the greeting goes out, so a listener can already call status().
    state->owner = *owner;
    state->connected = true;
    state->tell(welcome->toList()->at(1));
    co_return Result<void>();
}

Task<> runAttempt(std::shared_ptr<OwnerClient::State> state, std::shared_ptr<Attempt> attempt)
{
    auto connecting = connectOnce(state);
    Result<void> result = co_await std::move(connecting);
    // The finished attempt is removed before its waiters run, so one that calls ensure() again
    // after a failure starts a new attempt instead of joining this one.
    if (state->attempt == attempt)
        state->attempt.reset();
    attempt->result = std::move(result);
    for (std::coroutine_handle<> waiting : std::exchange(attempt->waiting, {}))
        scheduleMicrotask([waiting] { waiting.resume(); });
}

} // namespace

// Callers that arrive while an attempt runs share it and get the same result, so the owner is not
// started or attached to twice.
Task<Result<void>> OwnerClient::ensure()
{
    const std::shared_ptr<State> state = m_state;
    if (state->closed)
        co_return fail(QStringLiteral("link.closed"), QStringLiteral("the link was closed"));
    if (state->connected)
        co_return Result<void>();
    std::shared_ptr<Attempt> attempt = state->attempt;
    if (!attempt) {
        attempt = std::make_shared<Attempt>();
        // Stored before the attempt starts, because runAttempt() clears this field when it ends.
        // The local pointer keeps the result within reach even if that happens before the await.
        state->attempt = attempt;
        (void)runAttempt(state, attempt);
    }
    AttemptAwaiter joining(attempt);
    Result<void> result = co_await joining;
    co_return result;
}

Task<Result<Value>> OwnerClient::status()
{
    const std::shared_ptr<State> state = m_state;
    if (!state->connected || !state->owner)
        co_return fail(QStringLiteral("link.notConnected"),
                       QStringLiteral("this window is not connected to the owner"));
    // Registered before the request is sent, like the welcome, so that the reply finds it.
    state->statusAnswer = expectAnswer(state->options.answerTimeout);
    const Result<void> sent =
        state->owner->send(message({QStringLiteral("status"), state->replies.address().toValue()}));
    if (!sent)
        co_return tl::unexpected(sent.error());
    AnswerAwaiter waiting(state->statusAnswer);
    const std::optional<Value> answer = co_await waiting;
    // The reply is the tag followed by the status value, so a list with fewer than two items has
    // nothing to return.
    if (!answer || answer->toList()->size() < 2)
        co_return fail(QStringLiteral("link.noAnswer"),
                       QStringLiteral("the owner did not answer the status request"));
    co_return answer->toList()->at(1);
}

Task<> OwnerClient::close()
{
    const std::shared_ptr<State> state = m_state;
    if (state->closed)
        co_return;
    // Set before the wait: a second close() returns at once, and ensure() refuses to connect from
    // here on.
    state->closed = true;
    if (state->connected && state->owner) {
        state->detached = expectAnswer(state->options.detachWait);
        if (state->owner->send(
                message({QStringLiteral("detach"), state->replies.address().toValue()}))) {
            // Waits at most `detachWait`. The outcome is not looked at, so the link closes whether
            // or not the owner confirms.
            AnswerAwaiter waiting(state->detached);
            co_await waiting;
        }
    }
    state->connected = false;
    state->owner.reset();
    // The port is closed last, because the "detached" reply arrives on it.
    state->replies.close();
}

} // namespace quorl
