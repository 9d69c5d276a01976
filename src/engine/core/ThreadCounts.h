#pragma once
// How many threads a render's parts use, from one table by the machine's
// number of cores. Only the row of 8 cores was measured (the counts the
// engine was tuned to there); the others scale it down or up.

#include <cstddef>

struct ThreadCounts
{
    int cores = 1;            // the row's core count
    int decodeUpTo720p = 1;   // frame threads of a picture decoder, pictures up to 1280x720
    int decodeUpTo1080p = 1;  // and up to 1920x1088 (larger ones: the libraries' own choice)
    int pictureWorkers = 1;   // pictures normalised at once beside the decoders
    int scalerSlices = 1;     // slices of one large picture's scaling
    int aacSegments = 1;      // sound segments of an M4A export encoded at once
    int x264Most = 1;         // frame threads of the H.264 encoder at the most
};

// The row for a machine with `cores` cores (the largest row not above it).
ThreadCounts threadCountsFor(int cores);
// The row for this machine (std::thread::hardware_concurrency()).
const ThreadCounts& threadCounts();

// Cores not kept busy by the machine's load (the load average of the last
// minute against the core count); QUILLON_IDLE_CORES in the environment
// overrides it (tests and benchmarks).
int idleCores();
// AAC segments of an M4A export encoded at once with `idle` cores free: the
// table's count, but no more than are free, and none (one pass, 1) below
// two, where the segments' extra work would only slow the export.
int aacSegmentsFor(const ThreadCounts& counts, int idle);

// Queue depths of a render's hand-offs, in items.
struct QueueDepths
{
    static constexpr size_t kPictures = 16;      // pictures waiting for the picture encoder
    static constexpr size_t kSounds = 64;        // sound chunks beside pictures
    static constexpr size_t kSoundsAlone = 8;    // sound chunks of a render without pictures
    static constexpr size_t kPictureJobs = 64;   // pictures waiting for a picture worker
};
