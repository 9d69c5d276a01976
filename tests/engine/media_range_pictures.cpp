// Each picture of a range once, whatever the range's start. A range that
// starts half a frame off the source's pictures puts every output frame's
// middle exactly on a picture's time; at the source's own rate each picture
// of the range is still shown once, in order, from the first one at or after
// the start (as ffmpeg's trim gives them), and at another rate the pictures
// move on at an even pace. The fixtures number their pictures by grey level.
#include "engine/core/EngineCore.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Picture n of a fixture is the flat grey kFirst + kStep * (n % kCycle).
constexpr int kFirst = 16, kStep = 3, kCycle = 70;

struct Source
{
    const char* file;   // its container from the extension
    int fpsNum, fpsDen;
    double fps() const { return double(fpsNum) / fpsDen; }
};

const Source kSources[] = {
    {"src25.avi", 25, 1},
    {"src2997.mp4", 30000, 1001},
    {"src30.mp4", 30, 1},
    {"src30.mkv", 30, 1},   // times to the millisecond: 0.033, 0.067, ...
    {"src2997.mkv", 30000, 1001},   // 0.033, 0.067, 0.100, 0.133, ... 0.501, ...
    {"src50.avi", 50, 1},
};
enum { k25, k2997, k30, k30ms, k2997ms, k50 };

// Output formats: AVI keeps the source's rate, MP4 runs at its preset's.
struct Output
{
    const char* name;
    int code;
    int mp4Profile;   // -1: none
};
const Output kAvi{"AVI", 8, -1};
const Output kMp4At25{"MP4 25", 12, 0};
const Output kMp4At2997{"MP4 29.97", 12, 11};

struct Piece
{
    int source;
    double start, frames;   // the range: `frames` of the source's pictures long
};

class RangePicturesMedia : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        for (const Source& s : kSources) {
            testkit::ClipOptions o;
            o.seconds = 2.5;
            o.fpsNum = s.fpsNum;
            o.fpsDen = s.fpsDen;
            o.luma = kFirst;
            o.lumaStep = kStep;
            o.lumaCycle = kCycle;
            std::string why;
            EXPECT_TRUE(testkit::makeClip(s_dir->path(s.file), o, &why)) << s.file << ": " << why;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static std::string render(const Output& format, const std::vector<Piece>& pieces, const std::string& out)
    {
        EngineCore core;
        if (!applySetting(core.settings(), "OutputFormat", std::to_string(format.code))
            || (format.mp4Profile >= 0
                && !applySetting(core.settings(), "Mp4Profile", std::to_string(format.mp4Profile))))
            return "format refused";
        std::string why;
        for (const Piece& p : pieces) {
            const Source& s = kSources[p.source];
            const double stop = p.start + p.frames / s.fps();
            if (!core.timeline().addVideo(s_dir->path(s.file), p.start, stop, -1, 0, why)
                || !core.timeline().addAudio(s_dir->path(s.file), p.start, stop, 0, why))
                return why;
        }
        return testkit::finishJob(
            [&](RenderEvents e, std::string& w) { return core.render(out, std::move(e), w); });
    }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* RangePicturesMedia::s_dir = nullptr;

// The number of each picture of a file, read from its grey.
std::vector<int> pictureNumbers(const std::string& path)
{
    std::vector<int> out;
    for (double luma : testkit::frameLumas(path))
        out.push_back(int(std::lround((luma - kFirst) / kStep)));
    return out;
}

// How far picture number `to` lies after `from`, the numbers counting round.
int stepBetween(int from, int to)
{
    return ((to - from) % kCycle + kCycle) % kCycle;
}

std::string listed(const std::vector<int>& numbers)
{
    std::ostringstream s;
    for (int n : numbers)
        s << n << ' ';
    return s.str();
}

// The first picture of a source at or after `seconds`.
int firstPictureFrom(const Source& s, double seconds)
{
    return int(std::ceil(seconds * s.fps() - 1e-6));
}

// At the source's own rate, frame i of a piece shows its picture first + i:
// counts the frames that show another.
int misplaced(const std::vector<int>& numbers, size_t from, int count, int first)
{
    int wrong = 0;
    for (int i = 0; i < count; ++i)
        if (from + size_t(i) >= numbers.size()
            || stepBetween((first + i) % kCycle, numbers[from + size_t(i)]) != 0)
            ++wrong;
    return wrong;
}

// At another rate the pictures move on by `ratio` a frame: each step is the
// whole number below or above it, and after k frames they have moved k *
// ratio within one picture (no step of 0 then 2 where 1, 1 is due). Tells
// the first frame off that pace.
void expectEvenPace(const std::vector<int>& numbers, double ratio)
{
    ASSERT_FALSE(numbers.empty());
    int moved = 0;
    for (size_t k = 1; k < numbers.size(); ++k) {
        const int step = stepBetween(numbers[k - 1], numbers[k]);
        moved += step;
        if ((step != int(std::floor(ratio)) && step != int(std::ceil(ratio)))
            || std::fabs(moved - double(k) * ratio) >= 1.0) {
            ADD_FAILURE() << "frame " << k << " (a step of " << step << ") is off the pace of "
                          << ratio << " pictures a frame: " << listed(numbers);
            return;
        }
    }
}

// Checks the pictures of a render of `pieces` at `fps`: at the source's own
// rate each piece's pictures one each, in order, from the first at or after
// its start; at another rate each piece's at an even pace.
void expectRangePictures(const std::vector<int>& numbers, const std::vector<Piece>& pieces, double fps)
{
    const Source& s = kSources[pieces.front().source];
    if (std::fabs(fps - s.fps()) < 1e-3) {
        int frames = 0;
        for (const Piece& p : pieces)
            frames += int(p.frames);
        EXPECT_EQ(numbers.size(), size_t(frames)) << listed(numbers);
        size_t from = 0;
        for (const Piece& p : pieces) {
            const int first = firstPictureFrom(s, p.start);
            EXPECT_EQ(misplaced(numbers, from, int(p.frames), first), 0)
                << "from " << p.start << " s, want " << first % kCycle << " first: " << listed(numbers);
            from += size_t(p.frames);
        }
        return;
    }
    // Each piece's own frames, the frames beside a cut aside.
    double end = 0;
    for (const Piece& p : pieces) {
        const double begin = end;
        end += p.frames / s.fps();
        const long first = std::lround(begin * fps) + (begin > 0 ? 1 : 0);
        const long last = std::min(long(numbers.size()), std::lround(end * fps) - 1);
        ASSERT_LT(first + 2, last) << listed(numbers);
        SCOPED_TRACE("the piece from " + std::to_string(p.start) + " s");
        expectEvenPace(std::vector<int>(numbers.begin() + first, numbers.begin() + last), s.fps() / fps);
    }
}

TEST_F(RangePicturesMedia, EachPictureOfARangeOnceWhateverItsStart)
{
    const double ntscHalf = 1001.0 / 60000;   // half a picture at 29.97
    struct Case
    {
        Piece piece;
        std::vector<Output> outputs;
    };
    const std::vector<Case> cases = {
        {{k25, 0.1, 46}, {kAvi, kMp4At25, kMp4At2997}},
        {{k25, 0.3, 47}, {kAvi, kMp4At25}},
        {{k25, 0.5, 45}, {kAvi, kMp4At25}},
        {{k2997, 3 * ntscHalf, 55}, {kAvi, kMp4At2997, kMp4At25}},
        {{k2997, 7 * ntscHalf, 51}, {kAvi, kMp4At2997}},
        {{k30, 0.05, 57}, {kAvi, kMp4At25}},
        {{k30, 0, 57}, {kMp4At25}},
        {{k30ms, 0.05, 57}, {kAvi, kMp4At25}},
        {{k2997ms, 3 * ntscHalf, 55}, {kAvi}},
        {{k50, 0.01, 95}, {kAvi, kMp4At25}},
        {{k50, 0, 96}, {kMp4At25}},
        {{k50, 0.1, 90}, {kMp4At25}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const Source& s = kSources[c.piece.source];
        for (const Output& format : c.outputs) {
            std::ostringstream name;
            name << s.file << " from " << c.piece.start << " into " << format.name;
            SCOPED_TRACE(name.str());
            const std::string out = s_dir->path("out" + std::to_string(n++) + (format.code == 8 ? ".avi" : ".mp4"));
            ASSERT_EQ(render(format, {c.piece}, out), "");
            expectRangePictures(pictureNumbers(out), {c.piece}, testkit::inspectMedia(out).fps);
        }
    }
}

// A join of two ranges each half a frame off the pictures: each clip's
// pictures once, in order, at the source's rate; an even pace at another.
TEST_F(RangePicturesMedia, EachPictureOnceInAJoin)
{
    struct Case
    {
        std::vector<Piece> pieces;
        std::vector<Output> outputs;
    };
    const std::vector<Case> cases = {
        {{{k25, 0.3, 25}, {k25, 0.1, 30}}, {kAvi, kMp4At2997}},
        {{{k50, 0.01, 50}, {k50, 0.1, 60}}, {kAvi, kMp4At25}},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const Output& format : c.outputs) {
            SCOPED_TRACE(std::string(kSources[c.pieces.front().source].file) + " into " + format.name);
            const std::string out = s_dir->path("join" + std::to_string(n++) + (format.code == 8 ? ".avi" : ".mp4"));
            ASSERT_EQ(render(format, c.pieces, out), "");
            expectRangePictures(pictureNumbers(out), c.pieces, testkit::inspectMedia(out).fps);
        }
    }
}

} // namespace
