#pragma once
// Opening media files safely, and what the engine needs to know about one.
//
// Inputs are local files only: the path must name a regular, non-empty file;
// FFmpeg may use the "file" protocol alone, image paths are taken literally
// (no "%d" sequences or globs), and demuxers that pull in other files or
// addresses (playlists, concat lists, manifests, scripts) are refused before
// their header is read.

#include "AvHandles.h"
#include "TimeRuns.h"

#include <algorithm>
#include <atomic>
#include <string>

// A still picture (JPG, PNG, BMP, single-frame GIF ...) lasts this long, and
// any range within it holds the picture.
constexpr double kStillDuration = 5.0;

// How a stream's pictures turn to be shown upright, from its display matrix:
// a display pixel axis (X right, Y down) from a stored one,
//   X = a*x + b*y,  Y = c*x + d*y   (entries -1, 0 or 1),
// so quarter turns and mirror images. Other angles go to the nearest quarter.
struct Orientation
{
    int a = 1, b = 0, c = 0, d = 1;
    bool upright() const { return a == 1 && d == 1; }
    bool swapsSides() const { return a == 0; }
};

Orientation streamOrientation(const AVStream* st);

// The stream holding a file's attached picture (album art), or -1.
int coverArtStream(const AVFormatContext* ctx);

// Sound below this rate is no real recording: a damaged or forged header.
constexpr int kLowestSampleRate = 1000;

// Places a file's decoded sound frames on its time line, in samples from
// the file's first timestamp: the first frame where its time puts it, as
// ffmpeg places it, and each later one right after the one before, unless
// its time shows a gap or an overlap beyond the times' own precision (a
// recorder that dropped sound, a splice). Times coarser than a sample
// (Matroska's and ASF's milliseconds) would otherwise move frames back and
// forth by up to a millisecond, and two cuts of one file would repeat or
// lose those samples where they meet.
//
// A frame follows on when its time agrees with the samples counted so far,
// or when it lies one frame's length past the time of the frame before.
// The second holds where times are made by adding up frame lengths cut to
// whole units of the time base (a raw stream's times, the frames a packet
// holds beyond its first): those fall behind the samples by up to a unit
// with every frame, without bound, while each step stays within a unit.
class SoundClock
{
public:
    // `origin`: the time line's start, in the stream's time base.
    SoundClock(AVRational timeBase, int64_t origin) : m_timeBase(timeBase), m_origin(origin) {}
    // The first sample, counted at `rate`, of a frame of `n` samples at that
    // rate whose time is `ts` in the stream's time base (AV_NOPTS_VALUE when
    // it has none: it follows on from the frame before, or starts at sample
    // `otherwise`).
    int64_t place(int64_t ts, int n, int rate, int64_t otherwise);

private:
    AVRational m_timeBase;
    int64_t m_origin;
    int64_t m_next = AV_NOPTS_VALUE;    // where the frame before ended, at m_rate
    int64_t m_timedEnd = AV_NOPTS_VALUE;   // where its time says it ended, at m_rate
    int m_rate = 0;
};

// Where the sound's packets stand in a run of times the demuxer added up
// from their lengths (see readPacket).
struct AddedSoundTimes
{
    int64_t from = AV_NOPTS_VALUE;   // the time the run starts at
    int64_t samples = 0;             // samples its packets held so far
    int64_t next = AV_NOPTS_VALUE;   // the demuxer's time for the packet after, if the run goes on
};

struct OpenedInput
{
    InputContextPtr format;
    int videoStream = -1;     // -1 when none (attached cover pictures do not count)
    int audioStream = -1;
    bool still = false;
    double duration = 0;      // seconds; kStillDuration for stills
    double startTime = 0;     // where the file's time line starts, seconds: its first
                              // timestamp, or its first sample played where the container
                              // times sound the decoder drops before it (Opus in Matroska)
    bool measured = false;    // the header had no length: `duration` was read from the data,
                              // and the reader no longer stands at the start
    // Where the file's times jump or are damage (see TimeRuns.h); null when they run on.
    std::shared_ptr<const TimeRuns> timeRuns;
    // Of a large file whose times run on where listing read it: the
    // stretches it did not read, where a damaged time is dropped.
    std::shared_ptr<const TimeRuns> unreadTimes;
    mutable RunCursor runCursor;   // where the reader stands among them (see readPacket)
    mutable AddedSoundTimes addedSoundTimes;   // see readPacket
};

// Opens the file of `input` again with its demuxer, to read its packets
// whole as they are stored (no parsers split or time them), from its start.
bool openStoredPackets(const OpenedInput& input, InputContextPtr& out);

// Reads the next packet of `input` (av_read_frame), its times on the file's
// joined time line where they start over. Sound times that a demuxer adds
// up from packet lengths cut to whole units of its time base (a raw AC-3
// stream's, 90 kHz at 44.1 kHz) fall behind the samples, a unit a packet
// at most: where a unit is at most half a sample, each packet's length
// still tells its samples, and they are timed by the samples counted.
int readPacket(const OpenedInput& input, AVPacket* pkt);

// True for a packet that holds a stream's headers rather than its pictures
// or sound: a chained Ogg file repeats them where each of its parts begins,
// timed as if they were the part's first frames.
bool isHeaderPacket(const AVCodecParameters* par, const AVPacket* pkt);

struct MediaInfo;

// Opens `path` for decoding. `cancel`, when given, interrupts blocking reads.
// `known`, when given, is what probeMedia() found in this file: if the
// container's header then describes every stream completely, the streams are
// not read ahead to learn more (a file whose header lacks anything is read
// ahead as usual), and the duration is taken from `known`. Without `known`, a
// Matroska or WebM file whose header gives no length has it measured from
// its last packets. `soundAlone`: the sound is wanted without the pictures;
// in a broadcast multiplex whose pictures have no sound of their own, the
// sound of another program is opened then, alone, on that program's clock
// and with its length.
bool openMediaInput(const std::string& path, OpenedInput& input, std::string& why,
                    const std::atomic<bool>* cancel = nullptr, const MediaInfo* known = nullptr,
                    bool soundAlone = false);

struct MediaInfo
{
    bool usable = false;      // opens, has a decodable audio or video stream, length > 0
    double duration = 0;
    bool hasVideo = false;
    bool hasAudio = false;    // the pictures' own, or sound a sound-alone open finds
    bool still = false;
    bool coverArt = false;        // no video, but a picture to show (album art)
    int width = 0, height = 0;    // as shown: sides swapped for quarter turns
    AVRational sampleAspect{0, 1};   // as shown
    Orientation orientation;
    AVRational frameRate{0, 1};   // the pictures' own rate; 0/1 when unknown (stills)
    std::shared_ptr<const TimeRuns> timeRuns;   // where its times jump, or (plain) the
                                                // stretches listing did not read; null: neither
    std::string why;              // reason when not usable
};

// What a file holds. The length counts from the file's first timestamp to
// where its data end (by the last packets, or the sample tables or the bytes
// of a fixed-size sound) when that is sooner than the header's claim or the
// claim is only an estimate from the file's size; else it is the header's.
// A file whose times jump (recordings joined end to end, damaged times) is
// measured on its joined time line (see TimeRuns.h).
// The answers for the last few files are remembered while the file stays
// the same one (same inode, size, change and write times), so asking again
// about a file (its length, then adding it) reads it only once.
MediaInfo probeMedia(const std::string& path);
// probeMedia() would answer from what it remembers, without reading the file.
bool probeRemembered(const std::string& path);

// Seconds of a timestamp in `tb`, relative to `origin` seconds.
inline double tsSeconds(int64_t ts, AVRational tb, double origin = 0)
{
    return double(ts) * av_q2d(tb) - origin;
}

// Seconds, relative to `origin`, at which a packet of `st` ends (its
// presentation time, else its decode time, plus its length); false when it
// carries no time.
inline bool packetEndSeconds(const AVPacket* pkt, const AVStream* st, double origin, double& end)
{
    const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    if (ts == AV_NOPTS_VALUE)
        return false;
    end = tsSeconds(ts + std::max<int64_t>(0, pkt->duration), st->time_base, origin);
    return true;
}
