/*
 * Lets a test program wait for its other threads to end and then run the leak checker at a chosen
 * moment.
 */
#include "thread_settling.h"

#include "base/sanitizer_build.h"

#if defined(QUORL_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace quorl::testing {

namespace {

long threadCount()
{
    std::error_code error;
    // Linux lists one entry here for each thread of the process, the calling one included.
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error)
        return 1; // no way to tell: do not wait
    return static_cast<long>(std::distance(tasks, std::filesystem::directory_iterator()));
}

} // namespace

void waitForOtherThreadsToEnd()
{
    using namespace std::chrono_literals;
    // The deadline keeps a thread that never ends from hanging the test program.
    const auto giveUpAt = std::chrono::steady_clock::now() + 5s;
    while (threadCount() > 1 && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for(1ms);
}

void checkLeaksBeforeExit()
{
#if defined(QUORL_ADDRESS_SANITIZER)
    __lsan_do_leak_check();
#endif
}

} // namespace quorl::testing
