#pragma once
// Test media made at test time with FFmpeg's libraries (independent of the
// engine's own pipeline), and a few ways to look into media files.
// Small sizes and a few seconds keep every fixture fast.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

namespace testkit {

struct ClipOptions
{
    double seconds = 2.0;
    bool video = true;
    int width = 160;
    int height = 120;
    int fpsNum = 25;
    int fpsDen = 1;
    int luma = -1;                 // 0..255: a flat grey picture of that level; -1: moving bars
    int lumaStep = 0;              // the flat grey's level rises by this much per picture
    int lumaCycle = 0;             // ... and falls back to `luma` after this many (0 = never)
    double flashAt = -1;           // the pictures on show from this time (>= 0) ...
    double flashSeconds = 0;       // ... for this long are white (at least one)
    std::string videoEncoder = "mpeg4";
    int keyEvery = 12;             // pictures from one key picture to the next
    bool timedPictures = false;    // each picture's packet carries its length (one frame)
    int bFrames = 0;               // pictures stored after a later one they lie before
    bool corner = false;           // black with a white top-left quarter (as stored)
    int numberFrom = -1;           // >= 0: picture i shows the number numberFrom + i as
    int numberBits = 0;            // pictureNumbers reads it, in this many stripes (0 =
                                   // kNumberBits); for encoders that take yuv420p
    int grain = 0;                 // ... with noise of up to this many levels on each pixel
    int64_t videoBitRate = 400000; // the video encoder's target, bit/s
    int rotation = 0;              // display matrix: degrees anticlockwise
    bool mirrored = false;         // display matrix: mirrored left to right
    int sarNum = 0, sarDen = 1;    // pixel shape; 0 = square
    int timeScale = 0;             // picture times count 1/timeScale s (MP4/MOV: the track's
                                   // scale too), their packets carry their length; 0 = one a picture
    int timeGrain = 1;             // ... and fall on whole multiples of this many
    double jitter = 0;             // seconds: each picture's time lies up to this far off its
                                   // place on the fps grid (a fixed pattern), as a phone's do
    double pauseAt = -1;           // with timeScale: the pictures from this time (>= 0) on ...
    double pauseSeconds = 0;       // ... come this much later (none in between)

    bool audio = true;
    int sampleRate = 44100;
    int channels = 2;
    double toneHz = 440;           // 0 = silence
    double toneRise = 0;           // Hz per second the tone rises by (no two stretches alike)
    double toneStart = 0;          // silence before this many seconds
    double toneSeconds = -1;       // silence again after this long a tone; -1 = none
    double toneEvery = 0;          // > 0: the tone comes again this many seconds after each start
    double soundSeconds = -1;      // the sound's own length; -1 = `seconds`
    std::string audioEncoder;      // "" = aac for mp4/mov/m4a, libmp3lame for mp3, else pcm_s16le
    std::string audioEncoderOptions;   // the encoder's own options, "name=value:name=value"
    int audioQuality = -1;         // 0..10: variable rate at this quality, no bit rate asked
    double firstTimestamp = 0;     // seconds: where both streams' timestamps begin
    double soundHoleFrom = -1;     // sound packets timed from here (>= 0) ...
    double soundHoleTo = -1;       // ... to here are left out, as a recorder that dropped
                                   // sound writes them: the times after the hole jump

    std::string muxer;             // "" = from the file name's extension
    double muxDelay = 0;           // seconds the muxer may hold packets back, as the ffmpeg
                                   // command's -muxdelay (MPEG: a PES then holds several
                                   // stretches of sound, and the times start that much later)
    bool indexFirst = false;       // MP4/MOV: the sample tables before the data
    bool streamed = false;         // written as into a pipe (WebM: as a live stream), so the
                                   // header holds no length and no index
};

// Writes a clip; false (and `why`) when it could not.
bool makeClip(const std::string& path, const ClipOptions& options, std::string* why = nullptr);

// Writes a single picture, its kind from the extension: .png .jpg .bmp .gif.
// grey 0..255 gives a flat picture, -1 a pattern.
bool makeImage(const std::string& path, int width, int height, int grey = -1,
               std::string* why = nullptr);

// Writes raw bytes (for damaged and non-media inputs).
bool writeBytes(const std::string& path, const std::string& bytes);
// A whole file's bytes; empty when it cannot be read.
std::string readBytes(const std::string& path);
// The first `bytes` bytes of a file, as a new file.
bool truncateCopy(const std::string& from, const std::string& to, long bytes);
long fileSize(const std::string& path);   // -1 when missing

struct MediaFacts
{
    bool opened = false;
    std::string container;         // demuxer name
    bool hasVideo = false, hasAudio = false;
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    double fps = 0;
    int sampleRate = 0, channels = 0;
    double duration = 0;           // the container's
    double displayAspect = 0;      // width x pixel shape / height
    bool turned = false;           // carries a display matrix other than upright
    double videoDuration = 0;      // from the packets: last end minus first start
    double audioDuration = 0;      // likewise, priming samples left out
    long videoPackets = 0;
};

MediaFacts inspectMedia(const std::string& path);

// An opened media file, closed with it.
struct CloseInput
{
    void operator()(AVFormatContext* c) const;
};
using InputPtr = std::unique_ptr<AVFormatContext, CloseInput>;

// Opens a media file and reads its streams' facts; null when either fails.
InputPtr openInput(const std::string& path);

// The sound FFmpeg's decoder takes from a file's sound stream (the one
// av_find_best_stream picks), decoded to its end. A packet the decoder
// refuses (a broken last block) is left out and the decode goes on.
struct DecodedSound
{
    bool decoded = false;       // the file, its sound stream and a decoder for it opened
                                // (and, with keepS16, every frame was 16-bit)
    int64_t samples = 0;        // per channel
    int rate = 0;               // the last frame's
    int channels = 0;           // the last frame's
    int frameSize = 0;          // the stream's encoder frame as the file gives it (0: none)
    std::vector<int16_t> s16;   // with keepS16: every sample, channels interleaved
    std::string why;            // when not decoded
};
// With keepS16 the samples are kept too, for 16-bit sound only: the decode
// stops, not decoded, at the first frame of another format.
DecodedSound decodeSound(const std::string& path, bool keepS16 = false);

// A stream's packets in the order stored: their bytes in the file and when
// what they hold is shown (seconds from the file's first timestamp).
struct StoredPacket
{
    long pos = 0, size = 0;
    double start = 0, end = 0;
};
std::vector<StoredPacket> storedPackets(const std::string& path, bool video);

// Mean luma (0..255, full range) of the picture on show at `seconds`; -1 on failure.
double meanLuma(const std::string& path, double seconds);

// Mean luma of every picture of the file, in the order shown; empty on failure.
std::vector<double> frameLumas(const std::string& path);
// ... of a part of each, given as fractions of its width and height.
std::vector<double> frameLumas(const std::string& path, double left, double top, double right,
                               double bottom);

// Mean luma of a part of that picture, given as fractions of its width and height.
double regionLuma(const std::string& path, double seconds, double left, double top,
                  double right, double bottom);

// Numbered pictures: picture n (from 0) shows n in binary, bit b in the b-th
// of kNumberBits upright stripes from the left, dark above and light below
// for a 1, the other way round for a 0, so that a flat (black) picture
// shows no number.
constexpr int kNumberBits = 8;
// The ffmpeg command line's filter that draws the numbers on yuv420p pictures.
std::string numberingFilter();
struct NumberedPicture
{
    double time = 0;   // seconds from the container's first timestamp (one
                       // without a time follows the one before by the step before)
    int number = -1;   // -1: none to read (black, grey, broken)
};
// Every picture of a file's video, in the order shown; empty on failure.
// `bits` stripes across the picture, for numbers past 255.
// `threads`: the decoder's (a damaged picture's mending may differ with them).
std::vector<NumberedPicture> pictureNumbers(const std::string& path, int bits = kNumberBits,
                                            int threads = 1);
// Numbers as a person would sum them up: "0-73, 101 x3, 102-174" (-1: none read).
std::string numberSummary(const std::vector<int>& numbers);

// Root mean square (0..1) of the first channel's sound between two times; -1 on failure.
double soundLevel(const std::string& path, double from, double to);

// When a player shows the first picture brighter than mid-grey, and when it
// plays the first sample of the first channel louder than `level` (0..1):
// seconds on the file's clock (priming samples left out where the file says
// how many); -1 when there is none.
double flashTime(const std::string& path);
double soundOnset(const std::string& path, double level);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& root() const { return m_root; }
    std::string path(const std::string& name) const { return m_root + "/" + name; }

private:
    std::string m_root;
};

// Two clips of a converter run in folder: "first.avi", 2 s at the default
// size, and "second clip.mov", 3 s at 176x144.
bool makeTwoClips(const TempDir& folder);

} // namespace testkit
