#pragma once

// The process-wide registry of named ports, through which engines that share no memory find each
// other (the owner service registers "quorl.owner.host", windows look it up).
//
// register() succeeds only while the name is free; a name stays taken until remove() or until its
// port closes (a closed port, or the end of the engine that owned it, frees every name it held, so
// a crashed owner does not block the next one). Thread-safe.
//
// What in this process is truly shared between engines, and so lives outside any EngineContext:
//   - this registry of port names;
//   - the engine host itself: the list of running engines, the entry points and the plug-in
//     registrations it runs for each new engine (engine_host.h);
//   - the exit coordinator with its signal handlers, and the table of child processes with
//     their owning engines (exit_coordinator.h, child_processes.h);
//   - the native plug-ins' own state on the platform thread (one instance per engine, plus
//     whatever a plug-in keeps for the whole process, such as the guest engine plug-in's
//     engine-created callback);
//   - files: the user's ".quorl" folder is shared by every window (those that several windows
//     would write are written by the owner service only).
// Everything else the system calls "process-wide" or "static" is per engine: an EngineContext
// slot, created on first use and destroyed when the engine ends.

#include "engine_host/port_address.h"

#include <QString>

#include <optional>

namespace quorl {

class PortRegistry {
public:
    // Maps `name` to `port` when the name is free; false when it is taken or the port is closed.
    [[nodiscard]] static bool registerPort(const PortAddress& port, const QString& name);
    [[nodiscard]] static std::optional<PortAddress> lookup(const QString& name);
    // Frees `name`; false when it was not registered.
    static bool remove(const QString& name);

    // Frees every name that maps to `port` (its port closed).
    static void removePort(const PortAddress& port);
    // Frees every name whose port belongs to `engine` (the engine ended).
    static void removeEngine(EngineId engine);
};

} // namespace quorl
