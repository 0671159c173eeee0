#pragma once

// Starting work on a thread pool, passed over by the leak checker of a sanitizer build. A pool
// makes a new thread's bookkeeping (Qt's thread data) on the caller's behalf, and while the
// thread ends its own storage holds the last reference to it. A process that exits while a pool
// thread is still ending (a pool destroyed on the way out, Qt's shared pool when the application
// object goes) would have that block reported as lost, now and then, on a loaded machine. Hold
// one only around the call that hands the work to the pool.

#include "base/sanitizer_build.h"

#if defined(QUORL_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace quorl {

class WorkerThreadStart {
public:
#if defined(QUORL_ADDRESS_SANITIZER)
    WorkerThreadStart() { __lsan_disable(); }
    ~WorkerThreadStart() { __lsan_enable(); }
#else
    // Written out, so that a scope holding one is not taken for an unused variable.
    WorkerThreadStart() {}
#endif
    WorkerThreadStart(const WorkerThreadStart&) = delete;
    WorkerThreadStart& operator=(const WorkerThreadStart&) = delete;
};

// Runs the leak checker of a sanitizer build now rather than at exit: called as a program's main
// returns, while the pools that static objects own still have their threads. At exit those
// objects end the threads, and a thread that is ending holds the last reference to its Qt thread
// data where the checker does not look; the block (made by whichever call started the thread, in
// Qt or in the program) is then reported as lost now and then on a loaded machine. A check made
// here is the process's only one. Does nothing in other builds.
inline void checkLeaksBeforePoolThreadsEnd()
{
#if defined(QUORL_ADDRESS_SANITIZER)
    __lsan_do_leak_check();
#endif
}

} // namespace quorl
