// Settings of the C library's allocator, made before main in every program the build makes (the
// application, the test binaries and the benchmarks; cmake/QuorlMallocSettings.cmake links this
// file into each).
//
// By default glibc hands freed memory back to the system early: blocks above its mmap threshold
// (128 KiB at first, at most 32 MiB) are unmapped when freed, and free memory at the top of the
// heap is trimmed past 128 KiB. A program that reads a large file or parses a document, frees the
// result and reads the next one then faults every page in again, and on a busy or virtualised
// machine those faults cost more than the reading itself. Kept, the freed memory serves the next
// read as it is.

#include <malloc.h>

namespace {

// Blocks below this come from the heap and go back to it when freed; larger ones (a rare huge
// file) are still mapped and unmapped on their own.
constexpr int kMmapThresholdBytes = 256 << 20;
// Free memory at the top of the heap is given back to the system only beyond this.
constexpr int kTrimThresholdBytes = 256 << 20;

struct MallocSettings {
    MallocSettings()
    {
        mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
        mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
    }
};

const MallocSettings settings;

} // namespace
