#pragma once

// Minor page faults of this process so far: pages the kernel mapped in on first touch. Memory an
// allocator keeps between runs is touched without faulting again; memory it hands back to the
// system faults in again on every run, which on a busy or virtualised machine costs more than the
// work itself.

#include <sys/resource.h>

#include <cstdint>

namespace quorl::bench {

inline std::int64_t minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::int64_t(usage.ru_minflt);
}

} // namespace quorl::bench
