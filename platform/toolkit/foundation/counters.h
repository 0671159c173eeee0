#pragma once

// Work counters of the current engine: how many elements were rebuilt, render objects laid out,
// paragraphs broken into lines, pictures recorded and pixels rasterised. Tests assert on them
// instead of on time ("exactly one element rebuilt"); benchmarks report them.

#include <cstdint>

namespace tk {

struct WorkCounters {
    std::int64_t elementsRebuilt = 0;
    std::int64_t nodesLaidOut = 0;
    std::int64_t paragraphLayoutsBuilt = 0;
    std::int64_t picturesRecorded = 0;
    std::int64_t pixelsRasterised = 0;

    void reset() { *this = WorkCounters{}; }
};

// The current engine's counters (a scratch instance outside any engine).
WorkCounters& workCounters();

} // namespace tk
