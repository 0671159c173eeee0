/*
 * Turns signs of work and rest from the agent CLI's screen into one published activity, and times
 * how long turn and screen disagree. Signs of work take effect at once and cancel a pending idle;
 * an idle sign only starts a timer, whose end publishes idle. Starting or ending a turn explicitly
 * bypasses that delay.
 */
#include "agent_cli/cli_activity.h"

namespace quorl {

QString cliActivityName(CliActivity activity)
{
    switch (activity) {
    case CliActivity::idle:
        return QStringLiteral("idle");
    case CliActivity::sending:
        return QStringLiteral("sending");
    case CliActivity::thinking:
        return QStringLiteral("thinking");
    case CliActivity::retrying:
        return QStringLiteral("retrying");
    }
    return {};
}

CliActivityTracker::CliActivityTracker() = default;

bool CliActivityTracker::busy() const
{
    return m_state.activity == CliActivity::thinking || m_state.activity == CliActivity::retrying;
}

void CliActivityTracker::beginTurn()
{
    m_debounce.cancel();
    m_busySeen = false;
    m_questionOpen = false;
    emit({CliActivity::sending, QStringLiteral("Sending…"), std::nullopt});
}

void CliActivityTracker::onWorking()
{
    m_debounce.cancel();
    m_busySeen = true;
    // An earlier retrying state, with its status, is not replaced by plain thinking.
    if (!busy())
        emit({CliActivity::thinking, std::nullopt, std::nullopt});
}

void CliActivityTracker::onStatus(const AgentStatusData& status)
{
    m_debounce.cancel();
    m_busySeen = true;
    emit({status.retrying ? CliActivity::retrying : CliActivity::thinking, std::nullopt, status});
}

void CliActivityTracker::questionPending()
{
    m_debounce.cancel();
    m_questionOpen = true;
    m_busySeen = true;
    if (!busy())
        emit({CliActivity::thinking, std::nullopt, std::nullopt});
}

void CliActivityTracker::clearQuestion()
{
    m_questionOpen = false;
}

void CliActivityTracker::onIdle()
{
    // Right after beginTurn the screen may still look idle, so idle counts only once work was
    // seen. A running timer is not restarted, so repeated idle signs do not postpone the end.
    if (!m_busySeen || m_questionOpen || m_debounce.isActive())
        return;
    m_debounce = Timer::singleShot(kIdleDebounce, [this] { confirmIdle(); });
}

void CliActivityTracker::confirmIdle()
{
    if (m_questionOpen)
        return;
    m_busySeen = false;
    emit({CliActivity::idle, std::nullopt, std::nullopt});
}

void CliActivityTracker::endTurnNow()
{
    m_debounce.cancel();
    m_busySeen = false;
    m_questionOpen = false;
    if (m_state.activity != CliActivity::idle)
        emit({CliActivity::idle, std::nullopt, std::nullopt});
}

void CliActivityTracker::close()
{
    m_debounce.cancel();
    m_states.close();
}

void CliActivityTracker::emit(CliActivityState state)
{
    if (state == m_state || m_states.isClosed())
        return;
    // Stored before publishing: delivery is synchronous, and a listener that reads state() must
    // find the new value.
    m_state = std::move(state);
    m_states.add(m_state);
}

std::optional<QString> TurnDesyncWatch::check(bool busy, std::int64_t nowMicros, bool screenWorking,
                                              bool transcriptEnded)
{
    std::optional<QString> kind;
    if (busy != screenWorking)
        kind = busy ? QStringLiteral("busy-but-idle") : QStringLiteral("free-but-working");
    // A disagreement that ends or changes direction starts the count anew.
    if (kind != m_kind) {
        m_kind = kind;
        m_since = kind ? std::optional<std::int64_t>(nowMicros) : std::nullopt;
        m_reported = false;
    }
    // A disagreement first seen at 2 s is reported by the first check at 17 s or later, then stays
    // silent until the kind changes.
    if (!m_kind || m_reported || nowMicros - *m_since < kThresholdMicros)
        return std::nullopt;
    m_reported = true;
    return QStringLiteral("DESYNC %1 for %2s · phase=%3 screen=%4 transcript=%5")
        .arg(*m_kind)
        .arg((nowMicros - *m_since) / 1'000'000)
        .arg(busy ? u"set" : u"none", screenWorking ? u"working" : u"idle",
             transcriptEnded ? u"ended" : u"open");
}

} // namespace quorl
