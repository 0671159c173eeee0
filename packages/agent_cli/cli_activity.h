#pragma once

// What the agent CLI's screen says it is doing, as the turn logic reads it: sending a prompt,
// thinking (or retrying an API call), or idle. An idle edge of the screen becomes idle only after
// 1200 ms without a sign of work and while no question waits on screen, so a short pause between
// two tool calls does not end a turn.
//
// One tracker per running CLI session, owned by the back-end; used on one engine's thread; the
// debounce runs on the engine's clock. States are published only when they change.

#include "agent_model/agent_status.h"

#include "async/stream.h"
#include "engine/timer.h"

#include <QString>

#include <optional>

namespace quorl {

enum class CliActivity { idle, sending, thinking, retrying };

[[nodiscard]] QString cliActivityName(CliActivity activity);

struct CliActivityState {
    CliActivity activity = CliActivity::idle;
    std::optional<QString> label;
    std::optional<AgentStatusData> status;
    friend bool operator==(const CliActivityState&, const CliActivityState&) = default;
};

class CliActivityTracker {
public:
    static constexpr Duration kIdleDebounce = Duration::fromMilliseconds(1200);

    CliActivityTracker();

    [[nodiscard]] const CliActivityState& state() const { return m_state; }
    [[nodiscard]] Stream<CliActivityState> states() const { return m_states.stream(); }

    void beginTurn();
    void onWorking();
    void onStatus(const AgentStatusData& status);
    void questionPending();
    void clearQuestion();
    void onIdle();
    void endTurnNow();
    void close();

private:
    void confirmIdle();
    void emit(CliActivityState state);
    [[nodiscard]] bool busy() const;

    CliActivityState m_state;
    bool m_busySeen = false;
    bool m_questionOpen = false;
    Timer m_debounce;
    StreamController<CliActivityState> m_states{Delivery::Sync};
};

// Watches for a lasting disagreement between the back-end's idea of a turn and the screen, and
// reports each episode once after it lasted 15 s. It only reports.
class TurnDesyncWatch {
public:
    static constexpr std::int64_t kThresholdMicros = 15'000'000;

    // The report, when an episode just passed the threshold.
    [[nodiscard]] std::optional<QString> check(bool busy, std::int64_t nowMicros,
                                               bool screenWorking, bool transcriptEnded);

private:
    std::optional<QString> m_kind;
    std::optional<std::int64_t> m_since;
    bool m_reported = false;
};

} // namespace quorl
