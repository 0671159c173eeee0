#pragma once

// The leak checker stops every thread of the process when main returns; a thread still ending at
// that moment (the pools of Qt end theirs as the application object goes) makes it crash instead of
// reporting. Test mains call this after their application object is gone.
namespace quorl::testing {

// Waits, at most a few seconds, until the calling thread is the process's only one.
void waitForOtherThreadsToEnd();

} // namespace quorl::testing
