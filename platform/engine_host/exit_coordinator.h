#pragma once

// The process's one exit: on SIGINT, SIGTERM, the last window closing or an explicit request,
// every running engine's shutdown steps run within one shared budget, then one sweep stops every
// child process this process started, then every engine's thread ends, then the process exits.
// Owned by the engine host (engine_host.h describes the whole lifecycle); platform thread only.

#include "engine/engine_context.h"

#include <QString>

#include <memory>
#include <set>

namespace quorl {

class EngineHost;
class SignalWatcher;

class ExitCoordinator {
public:
    explicit ExitCoordinator(EngineHost& host);
    ~ExitCoordinator();
    ExitCoordinator(const ExitCoordinator&) = delete;
    ExitCoordinator& operator=(const ExitCoordinator&) = delete;

    void requestExit(const QString& reason);
    bool isExiting() const { return m_stage != Stage::Idle; }
    // An engine's thread has ended (the host calls this after forgetting the engine).
    void engineFinished();

private:
    enum class Stage { Idle, CleaningUp, Sweeping, Stopping, Done };

    void cleanupFinished(EngineId engine);
    void sweep();
    void stopEngines();
    void finish();

    EngineHost& m_host;
    std::unique_ptr<SignalWatcher> m_signals;
    Stage m_stage = Stage::Idle;
    std::set<EngineId> m_cleaningUp;
};

} // namespace quorl
