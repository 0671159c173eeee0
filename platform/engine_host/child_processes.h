#pragma once

// The child processes this process started, each with the engine that started it, so that an
// ending engine stops its own children and nobody else's, and the process stops all of them
// before it exits.
//
// Each child is held by a pidfd opened when it is tracked (right after it was started, before
// anyone could reap it), so a signal can never reach an unrelated process that inherited a
// recycled pid. Whoever started a child still reaps it (QProcess does); the sweep only signals
// and watches.
//
// Process-wide and thread-safe. sweep() blocks for up to the grace time plus one poll: call it
// off the platform thread.

#include "base/result.h"

#include "engine/engine_context.h"

#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace quorl {

class ChildProcesses {
public:
    struct SweepOptions {
        // How long terminated children get to end before they are killed.
        Duration grace = Duration::fromMilliseconds(300);
        // How often the survivors are checked meanwhile.
        Duration poll = Duration::fromMilliseconds(30);
    };

    struct Swept {
        pid_t pid = 0;
        // The executable's name, as the kernel reports it.
        QString name;
        // It ignored the terminate signal and was killed.
        bool killed = false;
    };

    // Tracks `pid`, a child of this process, for `engine`. Fails when it cannot be opened (it
    // is not running, or not ours to open).
    [[nodiscard]] static Result<void> track(pid_t pid, EngineId engine);
    // Tracks `pid` for the current engine.
    [[nodiscard]] static Result<void> trackForCurrentEngine(pid_t pid);
    // Stops tracking `pid` (it ended normally).
    static void forget(pid_t pid);
    // The tracked children of `engine`, or of every engine.
    [[nodiscard]] static std::vector<pid_t> tracked(std::optional<EngineId> engine = std::nullopt);

    // Sends the terminate signal to the tracked children of `engine` (of every engine when not
    // given) that still run and to every process they started in turn (found through /proc),
    // waits up to the grace time for them to end, kills the survivors, and stops tracking them
    // all. Answers the processes it signalled: the children in the order tracked, then their
    // descendants.
    static std::vector<Swept> sweep(std::optional<EngineId> engine, SweepOptions options);
    static std::vector<Swept> sweep(std::optional<EngineId> engine)
    {
        return sweep(engine, SweepOptions{});
    }
};

} // namespace quorl
