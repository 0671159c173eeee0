#pragma once

// What the editor plug-in's start-up needs of subsystems that live outside this library (the
// guest preview engines, the element vocabulary's registries, the embedded MCP service, the
// agent back-end choice, the debug control server's window host). Each is a function the
// application sets; a missing one means the subsystem is not part of this build and its step is
// left out (and logged once).
//
// The start-up's own helpers are here too: the "editor.frames" duration rule.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AgentInterface;
class DebugControlServer;

struct EditorSubsystems {
    // Ends every guest preview engine or process this host left over.
    std::function<Task<Result<void>>()> shutdownGuestEngines;
    // The element vocabulary, its descriptor documentation, and the open project's registry.
    std::function<Task<Result<void>>()> loadBuilderRegistry;
    std::function<Task<Result<void>>()> loadDescriptorDocs;
    std::function<Task<Result<void>>(std::optional<QString> projectPath)> loadProjectRegistry;
    // Starts the embedded MCP service for the project.
    std::function<Task<Result<void>>(std::optional<QString> projectPath)> startMcpService;
    // Restores or chooses the agent back-end of the router (none: no agent).
    std::function<Task<Result<void>>(std::shared_ptr<AgentInterface> agent)> chooseStartingBackend;
    // The window's debug control server (only called when debug control is enabled).
    std::function<std::unique_ptr<DebugControlServer>()> createDebugControl;
};

// "editor.frames": the seconds given as a decimal number, 2 when absent or not a number, clamped
// to 0.5 ... 30.
[[nodiscard]] double editorFramesSeconds(const std::optional<QString>& seconds);

} // namespace quorl
