#pragma once

// The leak checker stops every thread of the process when main returns; a thread still ending at
// that moment (the pools of Qt end theirs as the application object goes) makes it crash instead of
// reporting. Test mains call this after their application object is gone.
namespace quorl::testing {

// Waits, at most a few seconds, until the calling thread is the process's only one.
void waitForOtherThreadsToEnd();

// In a build with the leak checker, checks for leaks now instead of at exit (once; a leak ends
// the process with the checker's exit code): the pools that end their threads only as the
// process exits (function-local statics) still have them waiting for work, so no thread is
// half-way out while the checker stops them all. Elsewhere nothing.
void checkLeaksBeforeExit();

} // namespace quorl::testing
