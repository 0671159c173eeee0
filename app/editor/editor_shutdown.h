#pragma once

// How an editor window stops its services when it closes or the process is told to end: seven
// named steps ("движки моделей", "браузер агента", "git", "отладочный порт", "mcp", "агент",
// "владелец на машину") run by the engine host's exit coordinator within the shared 2 s budget
// (a late step still gets 150 ms), after whatever else of the engine stops first (the code
// editor writes its pending edits then). The lines go to standard error:
//
//   [shutdown] гашу: <labels, ", "-joined>
//   [shutdown] не погасло — <label>: не уложилось в <ms> мс — брошено     (or <label>: <error>)
//   [shutdown] готово за <ms> мс[, не погасло: <count>]
//   [shutdown] зачистка: <name> (<pid>)[, насмерть], ... — прошли мимо списка гашения
//
// Then the host stops the children the window's engine started (and theirs), nobody else's. A
// preview guest registers none of it. Engine thread only.

#include "engine_host/child_processes.h"
#include "engine_host/hosted_engine.h"

#include <functional>

namespace quorl {

struct EditorShutdownActions {
    std::function<Task<Result<void>>()> engines;
    std::function<Task<Result<void>>()> browser;
    std::function<Task<Result<void>>()> git;
    std::function<Task<Result<void>>()> debugPort;
    std::function<Task<Result<void>>()> mcp;
    std::function<Task<Result<void>>()> agent;
    std::function<Task<Result<void>>()> owner;
};

// The seven steps in their order; a missing action completes at once.
[[nodiscard]] std::vector<ShutdownStep> editorShutdownSteps(EditorShutdownActions actions);

// "<label>: не уложилось в <ms> мс — брошено" for a step past its time, "<label>: <error>"
// for one that failed.
[[nodiscard]] QString shutdownFailureText(const ShutdownStepOutcome& step);

// The observer that prints the lines above through `print` (one line each, no newline).
[[nodiscard]] ShutdownObserver editorShutdownObserver(std::function<void(const QString&)> print);

// "[shutdown] зачистка: ..." for what a sweep stopped; empty when it stopped nothing.
[[nodiscard]] QString sweepReportLine(const std::vector<ChildProcesses::Swept>& swept);

// Adds the window's steps and its lines to the engine's shutdown; nothing in a preview guest.
// Returns whether it registered.
bool registerEditorExitHandling(EditorShutdownActions actions);

// Writes one line to standard error.
void printShutdownLine(const QString& line);

} // namespace quorl
