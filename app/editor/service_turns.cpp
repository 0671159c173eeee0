/*
 * Queues turns and sends them through pumpState, the coroutine behind send(), pump() and the
 * timer's tick. The queue, the in-flight flag and the timer sit in a shared State, which a running
 * coroutine owns while the timer's callback holds it only weakly. A pump that finds a turn in
 * flight, or the agent or person busy, leaves the queue as it was.
 */
#include "editor/service_turns.h"

#include "engine/timer.h"

#include <deque>

namespace quorl {

struct ServiceTurns::State {
    struct Turn {
        QString label;
        Send send;
        int refusals = 0;
    };

    Options options;
    std::deque<Turn> queue;
    bool sending = false;
    Timer timer;

    void log(const QString& line) const
    {
        if (options.log)
            options.log(line);
        else
            qDebug("%s", qPrintable(line));
    }
    void stopTimerWhenIdle()
    {
        if (queue.empty())
            timer.cancel();
    }
};

namespace {

Task<> pumpState(std::shared_ptr<ServiceTurns::State> state);

void startPolling(const std::shared_ptr<ServiceTurns::State>& state)
{
    if (state->timer.isActive())
        return;
    state->timer = Timer::periodic(state->options.period,
                                   [weak = std::weak_ptr<ServiceTurns::State>(state)] {
                                       if (const auto alive = weak.lock())
                                           (void)pumpState(alive);
                                   });
}

Task<> pumpState(std::shared_ptr<ServiceTurns::State> state)
{
    if (state->queue.empty()) {
        state->timer.cancel();
        co_return;
    }
    if (state->sending || (state->options.agentBusy && state->options.agentBusy()) ||
        (state->options.personWaiting && state->options.personWaiting()))
        co_return;
    // The turn leaves the queue before the wait, so waiting() does not count it while it is in
    // flight.
    ServiceTurns::State::Turn turn = std::move(state->queue.front());
    state->queue.pop_front();
    state->sending = true;
    // Starts as a failure, so a turn with an empty send function counts as refused.
    Result<void> sent = fail(u"service.turn"_qs, u"nothing to send"_qs);
    if (turn.send) {
        auto sending = turn.send();
        sent = co_await std::move(sending);
    }
    if (!sent) {
        ++turn.refusals;
        // Refusals 1 to 4 put the turn back at the front, which keeps the order; the fifth drops
        // it.
        if (turn.refusals < ServiceTurns::kMaxRefusals) {
            state->log(u"[service-turn] "_qs + turn.label + u" refused, will retry: " +
                       sent.error().message);
            state->queue.push_front(std::move(turn));
        } else {
            state->log(u"[service-turn] %1 dropped after %2 refusals: %3"_qs.arg(
                turn.label, QString::number(turn.refusals), sent.error().message));
        }
    }
    state->sending = false;
    state->stopTimerWhenIdle();
}

} // namespace

ServiceTurns::ServiceTurns(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->options = std::move(options);
}

ServiceTurns::~ServiceTurns()
{
    m_state->timer.cancel();
}

void ServiceTurns::send(QString label, Send send)
{
    m_state->queue.push_back({std::move(label), std::move(send), 0});
    startPolling(m_state);
    (void)pump();
}

Task<> ServiceTurns::pump()
{
    return pumpState(m_state);
}

std::size_t ServiceTurns::waiting() const
{
    return m_state->queue.size();
}

bool ServiceTurns::polling() const
{
    return m_state->timer.isActive();
}

} // namespace quorl
