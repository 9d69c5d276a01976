/*
 * Picks per-part thread counts from a fixed table by core count. It also estimates idle cores from
 * the load average, which aacSegmentsFor() uses to cap the AAC segments encoded at once.
 */
#include "ThreadCounts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <thread>

namespace {

// cores, decoders to 720p / 1080p, picture workers, scaler slices, AAC
// segments, H.264 encoder threads (1.5 a core)
constexpr ThreadCounts kTable[] = {
    {1, 1, 1, 1, 1, 1, 1},
    {2, 2, 2, 1, 1, 2, 3},
    {4, 3, 4, 2, 2, 3, 6},
    {8, 4, 6, 3, 2, 4, 12},
    {16, 6, 8, 4, 2, 4, 24},
};

} // namespace

ThreadCounts threadCountsFor(int cores)
{
    const ThreadCounts* row = std::begin(kTable);
    // Rows ascend by core count, so the last fitting row wins: 12 cores get the 8-core row, and
    // fewer than 1 keep the first row.
    for (const ThreadCounts& r : kTable)
        if (r.cores <= cores)
            row = &r;
    return *row;
}

const ThreadCounts& threadCounts()
{
    // Computed once, on the first call.
    static const ThreadCounts counts =
        threadCountsFor(std::max(1, int(std::thread::hardware_concurrency())));
    return counts;
}

int idleCores()
{
    if (const char* forced = std::getenv("QUILLON_IDLE_CORES"))
        return std::max(0, std::atoi(forced));
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    double load = 0;
    // If the load average cannot be read, every core counts as idle.
    if (getloadavg(&load, 1) != 1)
        return cores;
    // Example: 8 cores at a load of 5.6 round to 2 idle cores.
    return std::clamp(int(std::lround(cores - load)), 0, cores);
}

int aacSegmentsFor(const ThreadCounts& counts, int idle)
{
    // With a table count of 4, 3 idle cores give 3 and 1 idle core gives 1.
    return idle >= 2 ? std::min(counts.aacSegments, idle) : 1;
}
