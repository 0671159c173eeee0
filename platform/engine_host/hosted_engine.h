#pragma once

// What an engine that the engine host started knows of itself, and asks of the host. Engine
// thread only.
//
//   const EngineStart& start = currentEngineStart();      // entry point, arguments, window
//   EngineShutdown::current().addStep(u"git"_s, [this] { return m_git.dispose(); });
//   requestEngineEnd();                                    // the owner leaving, for example
//
// The shutdown steps run once, when the engine ends for any reason (its window closed, the
// process exits, it asked to end), within the shared time budget; then the engine's own child
// processes are stopped and its thread ends. An engine never ends the process.

#include "engine_host/shutdown_steps.h"

#include "engine/engine_context.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

// How an engine was started.
struct EngineStart {
    EngineId id = 0;
    QString name;
    QString entryPoint;
    QStringList arguments;
    // A windowed engine's window argument (the text its window was created with); absent for a
    // headless engine.
    std::optional<QString> windowArgument;

    bool isWindowed() const { return windowArgument.has_value(); }
};

// The current engine's start; an empty EngineStart (id 0) in an engine no host started.
[[nodiscard]] const EngineStart& currentEngineStart();

// Asks the host to end the current engine: its shutdown steps, its children, its thread. Does
// nothing in an engine no host started.
void requestEngineEnd();

// Where a step goes: in turn with the others, or after every step added in turn (a window's own
// services stop last, after what other parts of the engine added whenever they came, such as the
// code editor writing its pending edits).
enum class StepOrder { inTurn, last };

// Told how a shutdown goes, on the engine's thread.
struct ShutdownObserver {
    std::function<void(const QStringList& labels)> started;
    std::function<void(const ShutdownStepOutcome& step)> stepFailed;
    std::function<void(const ShutdownReport& report)> finished;
};

// The clean-up steps of the current engine, in the order they run.
class EngineShutdown {
public:
    [[nodiscard]] static EngineShutdown& current();

    void addStep(QString label, std::function<Task<Result<void>>()> action,
                 StepOrder order = StepOrder::inTurn);
    // The steps in the order they run: those in turn, then the last ones.
    [[nodiscard]] std::vector<ShutdownStep> steps() const;
    bool hasRun() const { return m_started; }
    void setObserver(ShutdownObserver observer) { m_observer = std::move(observer); }

    // Runs the steps (see runShutdownSteps) the first time; later calls answer an empty report
    // at once, also while the first run is still going.
    [[nodiscard]] Task<ShutdownReport> run(std::int64_t deadlineMicros,
                                           Duration minimumStep = kShutdownMinimumStep);

private:
    std::vector<ShutdownStep> m_steps;
    std::vector<ShutdownStep> m_lastSteps;
    ShutdownObserver m_observer;
    bool m_started = false;
};

// The per-engine record the host installs when it starts an engine.
struct HostedEngine {
    EngineStart start;
    // Asks the host (from the engine's thread) to end this engine.
    std::function<void()> requestEnd;
};

} // namespace quorl
