// Formats that keep the source's picture rate: a slideshow's range keeps
// its end (its last picture, all its sound), a join runs at a rate that
// keeps every clip's pictures, a variable-rate clip runs at the rate its
// pictures come at, and AVI's sound keeps all of its start that the
// decoders play.
#include "engine/core/Collections.h"
#include "engine/core/EngineCore.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The formats that write pictures at the source's own rate.
struct Format
{
    int code;
    const char* name;
};
const std::vector<Format> kSourceRateFormats = {
    {8, "AVI"}, {10, "MOV"}, {14, "FLV"}, {15, "3GP"}, {16, "SWF"}};

class SourceRatesMedia : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_dir = new testkit::TempDir; }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // A clip whose picture k is the flat grey 30 + step * k, with a tone
    // throughout.
    static std::string greySteps(const std::string& name, int fps, double seconds, int step)
    {
        testkit::ClipOptions o;
        o.seconds = seconds;
        o.fpsNum = fps;
        o.luma = 30;
        o.lumaStep = step;
        o.keyEvery = 1;
        const std::string path = s_dir->path(name);
        std::string why;
        EXPECT_TRUE(testkit::makeClip(path, o, &why)) << why;
        return path;
    }

    struct Piece
    {
        std::string path;
        double start, stop;
    };

    static std::string render(int code, const std::vector<Piece>& pieces, const std::string& out,
                              const std::string& audioEncoder = "")
    {
        EngineCore core;
        if (!applySetting(core.settings(), "OutputFormat", std::to_string(code)))
            return "format refused";
        if (!audioEncoder.empty()) {
            const auto& list = audioCompressors();
            const auto it = std::find_if(list.begin(), list.end(),
                                         [&](const CompressorInfo& i) { return i.encoder == audioEncoder; });
            if (it == list.end() || !applySetting(core.settings(), "UseAudioCompressor", "1")
                || !applySetting(core.settings(), "AudioCompressorIndex", std::to_string(it - list.begin())))
                return "no sound compressor " + audioEncoder;
        }
        std::string why;
        for (const Piece& p : pieces)
            if (!core.timeline().addVideo(p.path, p.start, p.stop, -1, 0, why)
                || !core.timeline().addAudio(p.path, p.start, p.stop, 0, why))
                return why;
        return testkit::finishJob(
            [&](RenderEvents e, std::string& w) { return core.render(out, std::move(e), w); });
    }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* SourceRatesMedia::s_dir = nullptr;

// A slideshow's range off its picture grid keeps its end in every format at
// the source's rate: the file lasts its range within one picture, the last
// picture is the one on show at the range's end (as the preview and
// ffmpeg's trim show it), the pictures are the source's own, one each and in
// order, and the sound lasts the range to the sample (to the sound
// encoder's frame where the container keeps no length of its own).
TEST_F(SourceRatesMedia, ALowRateRangeKeepsItsLastPictureAndAllItsSound)
{
    struct Source { int fps; int step; double seconds; std::string path; };
    std::vector<Source> sources = {{1, 20, 10, ""}, {2, 12, 8, ""}, {5, 9, 5, ""}};
    for (Source& s : sources)
        s.path = greySteps("steps" + std::to_string(s.fps) + ".mkv", s.fps, s.seconds, s.step);
    struct Range { size_t source; double start, stop; };
    const std::vector<Range> ranges = {
        {0, 4.03, 6.40},   // three pictures; was two and 2.0 s
        {0, 4.50, 7.90},   // four; was three
        {0, 0, 4.5},       // five, 4.5 s of sound; was 4.0 s of each
        {0, 1, 4.5},       // four, 3.5 s of sound; was 0.5 s of silence added
        {1, 1.3, 3.6},
        {2, 1.05, 3.07},   // eleven; was 2.00 s
    };
    for (const Format& format : kSourceRateFormats) {
        for (const Range& r : ranges) {
            const Source& s = sources[r.source];
            const std::string name = std::string(format.name) + "-" + std::to_string(s.fps) + "fps-"
                                     + std::to_string(r.start) + "-" + std::to_string(r.stop);
            SCOPED_TRACE(name);
            const std::string out = s_dir->path(name);
            ASSERT_EQ(render(format.code, {{s.path, r.start, r.stop}}, out), "");
            const double range = r.stop - r.start;
            const testkit::MediaFacts facts = testkit::inspectMedia(out);
            ASSERT_TRUE(facts.hasVideo && facts.hasAudio);
            EXPECT_NEAR(facts.fps, s.fps, 1e-3) << "not at the source's rate";

            // Pictures: consecutive source pictures, the last one on show at the
            // range's end, and as many as last the range within one picture.
            const std::vector<double> lumas = testkit::frameLumas(out);
            ASSERT_FALSE(lumas.empty());
            const int last = int(std::ceil(r.stop * s.fps - 1e-6)) - 1;
            const int first = int(std::floor(r.start * s.fps + 1e-6));
            EXPECT_NEAR(lumas.back(), 30 + s.step * last, s.step / 3.0) << "the last picture";
            for (size_t i = 0; i < lumas.size(); ++i) {
                const double want = 30 + s.step * double(last - int(lumas.size() - 1 - i));
                EXPECT_NEAR(lumas[i], want, s.step / 3.0) << "picture " << i;
            }
            EXPECT_GE(int(lumas.size()) - 1, last - first - 1) << "more than the first picture left out";
            const double shown = double(lumas.size()) / s.fps;
            EXPECT_GE(shown, range - 1e-6);
            EXPECT_LT(shown, range + 1.0 / s.fps);

            // Sound: the range's, to the sample or the encoder's frame.
            const testkit::DecodedSound sound = testkit::decodeSound(out);
            ASSERT_GT(sound.rate, 0);
            const double want = range * sound.rate;
            EXPECT_GE(double(sound.samples), want - 1) << "sound cut short";
            // MP3 in AVI, FLV and SWF decodes with LAME's priming and flush
            // and its last frame filled: up to two of its frames more.
            EXPECT_LE(double(sound.samples), want + std::max(1, 2 * sound.frameSize)) << "sound padded";
            EXPECT_GT(testkit::soundLevel(out, range - 0.1, range - 0.02), 0.1) << "the range's last sound";
            EXPECT_LT(facts.duration, range + 1.0 / s.fps + 0.05);
        }
    }
}

// A join of a slideshow and a 30 fps clip runs at 30 fps: the clip keeps
// every picture, and the slideshow's pictures show at their times.
TEST_F(SourceRatesMedia, AJoinKeepsTheFastestClipsPictures)
{
    const std::string slides = greySteps("join-slides.mkv", 1, 4, 40);   // 30, 70, 110, 150
    const std::string phone = greySteps("join-phone.mkv", 30, 2, 3);     // 30 + 3 k
    for (const Format& format : {kSourceRateFormats[0], kSourceRateFormats[1]}) {
        SCOPED_TRACE(format.name);
        const std::string out = s_dir->path(std::string("join-") + format.name);
        ASSERT_EQ(render(format.code, {{slides, 0, 4}, {phone, 0, 2}}, out), "");
        const testkit::MediaFacts facts = testkit::inspectMedia(out);
        EXPECT_NEAR(facts.fps, 30, 1e-3);
        const std::vector<double> lumas = testkit::frameLumas(out);
        ASSERT_EQ(lumas.size(), 180u);
        // The 30 fps clip: 60 distinct pictures, each in its place.
        int distinct = 0;
        for (size_t k = 0; k < 60; ++k) {
            const double luma = lumas[120 + k];
            EXPECT_NEAR(luma, 30 + 3.0 * double(k), 1.3) << "picture " << k << " of the 30 fps clip";
            if (k == 0 || std::fabs(luma - lumas[120 + k - 1]) > 1.5)
                ++distinct;
        }
        EXPECT_EQ(distinct, 60);
        // The slideshow: picture s on show from second s to s + 1.
        for (int second = 0; second < 4; ++second)
            for (double at : {0.02, 0.5, 0.97}) {
                const size_t frame = size_t((second + at) * 30);
                EXPECT_NEAR(lumas[frame], 30 + 40 * second, 3) << "at " << second + at << " s";
            }
    }
}

// A join of slideshows trimmed off their picture grid keeps each clip's
// flash with its beep: the third clip's starts 6.6 s in, however the
// clips' pictures fall, so its flash and beep at 2.6 s into it are at 9.2 s.
TEST_F(SourceRatesMedia, AJoinOfSlideshowsKeepsEachClipsPicturesWithItsSound)
{
    testkit::ClipOptions o;
    o.seconds = 6;
    o.fpsNum = 1;
    o.luma = 0;
    o.keyEvery = 1;
    o.flashAt = 3;
    o.flashSeconds = 1;
    o.toneHz = 1000;
    o.toneStart = 3;
    o.toneSeconds = 0.3;
    const std::string clip = s_dir->path("slides-beep.mkv");
    std::string why;
    ASSERT_TRUE(testkit::makeClip(clip, o, &why)) << why;
    for (const Format& format : {kSourceRateFormats[0], kSourceRateFormats[1]}) {
        SCOPED_TRACE(format.name);
        const std::string out = s_dir->path(std::string("slides-join-") + format.name);
        ASSERT_EQ(render(format.code, {{clip, 0.4, 3.7}, {clip, 0.4, 3.7}, {clip, 0.4, 3.7}}, out), "");
        const testkit::MediaFacts facts = testkit::inspectMedia(out);
        ASSERT_GT(facts.fps, 0);
        const std::vector<double> lumas = testkit::frameLumas(out);
        auto lumaAt = [&](double t) { return lumas.at(size_t(t * facts.fps)); };
        for (int k = 0; k < 3; ++k) {
            const double at = 3.3 * k + 2.6;
            SCOPED_TRACE("clip " + std::to_string(k + 1));
            EXPECT_GT(testkit::soundLevel(out, at + 0.01, at + 0.29), 0.1) << "its beep";
            EXPECT_LT(testkit::soundLevel(out, at - 0.3, at - 0.01), 0.01);
            EXPECT_LT(lumaAt(at - 0.06), 60) << "its flash before its beep";
            EXPECT_GT(lumaAt(at + 0.06), 190) << "its flash after its beep";
        }
        // Each clip's frames are whole: up to half a frame each off.
        EXPECT_NEAR(double(lumas.size()) / facts.fps, 9.9, 3 * 0.5 / facts.fps + 1e-6);
        EXPECT_GE(facts.fps, 25) << "a picture a second: its clips' pictures would lag";
    }
}

// A phone's variable-rate clip: 5 s of 150 pictures some 33 ms apart, each
// off its place by up to 8 ms, on a clock of 1/120 s in a track scale of
// 1/600 (MOV) or 1/90000 (MP4), so its header says 120 pictures a second
// and its average 29.97.
constexpr int kLumaFirst = 16, kLumaStep = 3, kLumaCycle = 60;

// A clip whose picture k is the flat grey kLumaFirst + kLumaStep * (k % kLumaCycle).
std::string countingClip(const testkit::TempDir& dir, const std::string& name, int fpsNum, int fpsDen,
                         double seconds, int timeScale = 0)
{
    testkit::ClipOptions o;
    o.seconds = seconds;
    o.fpsNum = fpsNum;
    o.fpsDen = fpsDen;
    o.luma = kLumaFirst;
    o.lumaStep = kLumaStep;
    o.lumaCycle = kLumaCycle;
    if (timeScale > 0) {
        o.timeScale = timeScale;
        o.timeGrain = timeScale / 120;
        o.jitter = 0.008;
    }
    const std::string path = dir.path(name);
    std::string why;
    EXPECT_TRUE(testkit::makeClip(path, o, &why)) << why;
    return path;
}

std::string phoneClip(const testkit::TempDir& dir, const std::string& name, int timeScale)
{
    return countingClip(dir, name, 30000, 1001, 5, timeScale);
}

// The header's and the average rate ffmpeg reads from a file's first video stream.
struct StreamRates
{
    double header = 0, average = 0;
};

StreamRates streamRates(const std::string& path)
{
    StreamRates out;
    const testkit::InputPtr fmt = testkit::openInput(path);
    if (!fmt)
        return out;
    const int index = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return out;
    out.header = av_q2d(fmt->streams[index]->r_frame_rate);
    out.average = av_q2d(fmt->streams[index]->avg_frame_rate);
    return out;
}

// Lumas of a rendered counting clip from frame `first` on: how many of
// `count` frames show another picture than the frame before, and how many
// show the one they should (frame k of the run picture k).
struct PictureRun
{
    int fresh = 0, inPlace = 0;
};

PictureRun pictureRun(const std::vector<double>& lumas, size_t first, size_t count)
{
    PictureRun run;
    const double within = kLumaStep / 2.3;
    for (size_t k = 0; k < count && first + k < lumas.size(); ++k) {
        const double luma = lumas[first + k];
        if (k == 0 || std::fabs(luma - lumas[first + k - 1]) > within)
            ++run.fresh;
        if (std::fabs(luma - (kLumaFirst + kLumaStep * double(k % kLumaCycle))) < within)
            ++run.inPlace;
    }
    return run;
}

// A variable-rate clip is listed at the rate its pictures come at, the
// average, on the common rate it lies at; a constant-rate clip at its own,
// 120 pictures a second too, and so is a clip whose pictures pause: 2 s of
// 60 a second, 4 s without any, so an average of 20.
TEST_F(SourceRatesMedia, AClipIsListedAtTheRateItsPicturesComeAt)
{
    testkit::ClipOptions pausing;
    pausing.seconds = 2;
    pausing.soundSeconds = 6;
    pausing.fpsNum = 60;
    pausing.timeScale = 600;
    pausing.timeGrain = 10;
    pausing.pauseAt = 1;
    pausing.pauseSeconds = 4;
    ASSERT_TRUE(testkit::makeClip(s_dir->path("list-pausing.mov"), pausing));
    struct Case { std::string path; double header, average, listed; };
    const std::vector<Case> cases = {
        {phoneClip(*s_dir, "list-phone.mov", 600), 120, 29.97, 30000.0 / 1001},
        {phoneClip(*s_dir, "list-phone.mp4", 90000), 120, 29.97, 30000.0 / 1001},
        {countingClip(*s_dir, "list-120.mp4", 120, 1, 1), 120, 120, 120},
        {countingClip(*s_dir, "list-25.avi", 25, 1, 1), 25, 25, 25},
        {countingClip(*s_dir, "list-ntsc.mov", 30000, 1001, 1), 29.97, 29.97, 30000.0 / 1001},
        {s_dir->path("list-pausing.mov"), 60, 20, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const StreamRates rates = streamRates(c.path);
        EXPECT_NEAR(rates.header, c.header, 0.01) << "the fixture's header rate";
        if (c.average < c.header) {
            EXPECT_NEAR(rates.average, c.average, 0.05) << "the fixture's average";
        }
        const MediaInfo info = probeMedia(c.path);
        ASSERT_TRUE(info.usable) << info.why;
        EXPECT_NEAR(av_q2d(info.frameRate), c.listed, 1e-6);
    }
}

// Alone, a variable-rate clip renders at about 30 fps with each of its 150
// pictures once, in order; a clip of 120 pictures a second keeps them all.
TEST_F(SourceRatesMedia, AVariableRateClipRendersEachPictureOnce)
{
    const std::string phone = phoneClip(*s_dir, "alone-phone.mov", 600);
    const std::string fast = countingClip(*s_dir, "alone-120.mp4", 120, 1, 1.5);
    for (const Format& format : {kSourceRateFormats[0], kSourceRateFormats[1]}) {
        SCOPED_TRACE(format.name);
        const std::string out = s_dir->path(std::string("alone-phone-") + format.name);
        ASSERT_EQ(render(format.code, {{phone, 0, 5}}, out), "");
        EXPECT_NEAR(testkit::inspectMedia(out).fps, 29.97, 0.05);
        const std::vector<double> lumas = testkit::frameLumas(out);
        EXPECT_NEAR(double(lumas.size()), 150, 1);
        const PictureRun run = pictureRun(lumas, 0, 150);
        EXPECT_EQ(run.fresh, 150) << "a picture shown more than once";
        EXPECT_GE(run.inPlace, 148);

        const std::string fastOut = s_dir->path(std::string("alone-120-") + format.name);
        ASSERT_EQ(render(format.code, {{fast, 0, 1.5}}, fastOut), "");
        EXPECT_NEAR(testkit::inspectMedia(fastOut).fps, 120, 1e-3);
        const std::vector<double> fastLumas = testkit::frameLumas(fastOut);
        EXPECT_EQ(fastLumas.size(), 180u);
        const PictureRun fastRun = pictureRun(fastLumas, 0, 180);
        EXPECT_EQ(fastRun.fresh, 180) << "the 120 fps clip";
        EXPECT_EQ(fastRun.inPlace, 180) << "the 120 fps clip";
    }
}

// In a join with a 25 fps clip, a variable-rate clip sets the join's rate
// at its pictures' own, about 30 fps, not its header's 120.
TEST_F(SourceRatesMedia, AVariableRateClipSetsAJoinAtItsPicturesRate)
{
    const std::string phone = phoneClip(*s_dir, "join-vfr-phone.mp4", 90000);
    const std::string pal = countingClip(*s_dir, "join-vfr-25.mkv", 25, 1, 2);
    for (const Format& format : {kSourceRateFormats[0], kSourceRateFormats[1]}) {
        SCOPED_TRACE(format.name);
        const std::string out = s_dir->path(std::string("join-vfr-") + format.name);
        ASSERT_EQ(render(format.code, {{pal, 0, 2}, {phone, 0, 5}}, out), "");
        const testkit::MediaFacts facts = testkit::inspectMedia(out);
        EXPECT_NEAR(facts.fps, 29.97, 0.05);
        const std::vector<double> lumas = testkit::frameLumas(out);
        EXPECT_NEAR(double(lumas.size()) / facts.fps, 7, 0.1);
        const size_t first = size_t(std::lround(2 * facts.fps));
        const PictureRun run = pictureRun(lumas, first, 150);
        EXPECT_GE(run.fresh, 148) << "the phone's pictures shown more than once";
        EXPECT_GE(run.inPlace, 145);
    }
}

// AVI keeps no sound times: the sound's first samples give way to the
// encoder's priming, so a beep at a range's start loses that much and no
// more (MP3 1105 samples, AAC 1024, AC-3 256), and stays in step to the
// sample on the file's clock. FFmpeg's WMA decoder gives no sound for its
// first two frames (4096 samples): whatever lies there is never heard, so
// WMA 2 loses those and no more.
TEST_F(SourceRatesMedia, AnAviLosesNoMoreOfItsSoundsStartThanItsDecoderSkips)
{
    testkit::ClipOptions o;
    o.seconds = 4;
    o.luma = 0;
    o.toneHz = 1000;
    o.toneStart = 1;
    o.toneSeconds = 0.2;
    const std::string clip = s_dir->path("beep.mkv");
    std::string why;
    ASSERT_TRUE(testkit::makeClip(clip, o, &why)) << why;
    struct Case { const char* encoder; int skipped; };
    for (const Case& c : {Case{"libmp3lame", 1105}, Case{"aac", 1024}, Case{"ac3", 256},
                          Case{"wmav2", 4096}}) {
        SCOPED_TRACE(c.encoder);
        const std::string out = s_dir->path(std::string("beep-") + c.encoder + ".avi");
        ASSERT_EQ(render(8, {{clip, 1, 3}}, out, c.encoder), "");
        const double skipped = double(c.skipped) / 44100;
        const double from = testkit::soundOnset(out, 0.05);
        EXPECT_GE(from, 0) << "no beep";
        EXPECT_LE(from, skipped + 0.001) << "more of the beep's start lost than the decoder skips";
        // The rest of the beep in its place: sound to 0.2 s, silence after.
        EXPECT_GT(testkit::soundLevel(out, skipped + 0.005, 0.195), 0.1);
        EXPECT_LT(testkit::soundLevel(out, 0.205, 0.4), 0.01);
    }
}

} // namespace
