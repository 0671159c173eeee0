/*
 * Gives the no-op window manager its operations, which succeed without touching a window.
 */
#include "editor_core/project_window_manager.h"

namespace quorl {

namespace {

// A coroutine without a wait inside, so callers can await it like a real window operation and get
// a success value.
Task<Result<void>> completedAtOnce()
{
    co_return Result<void>();
}

} // namespace

ProjectWindowManager::~ProjectWindowManager() = default;

Task<Result<void>> NoopProjectWindowManager::openProjectWindow(QString)
{
    return completedAtOnce();
}
Task<Result<void>> NoopProjectWindowManager::openNewWindow()
{
    return completedAtOnce();
}
Task<Result<void>> NoopProjectWindowManager::raiseCurrentWindow()
{
    return completedAtOnce();
}
Task<Result<void>> NoopProjectWindowManager::maximizeCurrentWindow()
{
    return completedAtOnce();
}
Task<Result<void>> NoopProjectWindowManager::closeCurrentWindow()
{
    return completedAtOnce();
}

} // namespace quorl
