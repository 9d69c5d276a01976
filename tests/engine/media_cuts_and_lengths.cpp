// Cuts and lengths checked to the sample and the frame: a trimmed sound
// starts at its cut whatever its kind, and a clip whose sound or pictures end
// before its range keeps its range in every output, so that a join's clips
// stay where the timeline puts them.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Where a frame of a whole decode lies: its first sample's place on the
// file's time line (in samples from the file's first timestamp) and in the
// decoded samples.
struct FramePlace
{
    int64_t time;
    size_t index;
};

// Every sample of a file's first sound channel, decoded from its beginning,
// and the rate; empty on failure. `places` gets each frame's place, timed
// as ffmpeg's own decode times it: by its timestamp (its packet's, when it
// has none), following on from the frame before while a coarse timestamp
// allows it and its packet does not start after the one before ends.
std::vector<float> decodeWhole(const std::string& path, int& rate,
                               std::vector<FramePlace>* places = nullptr, int* channels = nullptr)
{
    std::vector<float> out;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return out;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> fmt(
        raw, [](AVFormatContext* c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return out;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        return out;
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> dec(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(dec.get(), fmt->streams[index]->codecpar);
    dec->pkt_timebase = fmt->streams[index]->time_base;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return out;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(),
                                                       [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> f(av_frame_alloc(),
                                                   [](AVFrame* p) { av_frame_free(&p); });
    const AVRational tb = fmt->streams[index]->time_base;
    const int64_t origin = fmt->start_time == AV_NOPTS_VALUE ? 0
                                                             : av_rescale_q(fmt->start_time, AV_TIME_BASE_Q, tb);
    int64_t next = AV_NOPTS_VALUE;
    int64_t sentPts = AV_NOPTS_VALUE, sentDuration = 0, runPts = AV_NOPTS_VALUE;
    bool fresh = false;   // no frame has come out of the packet sent last
    bool eof = false;
    for (;;) {
        const int ret = avcodec_receive_frame(dec.get(), f.get());
        if (ret == 0) {
            rate = f->sample_rate;
            if (channels)
                *channels = f->ch_layout.nb_channels;
            const AVRational samples{1, rate};
            int64_t ts = f->pts;
            if (fresh) {
                if (ts == AV_NOPTS_VALUE)
                    ts = sentPts;
                if (sentDuration > 0 && runPts != AV_NOPTS_VALUE && sentPts - runPts > sentDuration)
                    next = AV_NOPTS_VALUE;
                runPts = sentPts;
                fresh = false;
            }
            int64_t time = next == AV_NOPTS_VALUE ? 0 : next;
            if (ts != AV_NOPTS_VALUE)
                time = av_rescale_delta(tb, ts - origin, samples, f->nb_samples, &next, samples);
            else
                next = time + f->nb_samples;
            if (places)
                places->push_back({time, out.size()});
            const int channels = f->ch_layout.nb_channels;
            for (int s = 0; s < f->nb_samples; ++s) {
                switch (f->format) {
                case AV_SAMPLE_FMT_FLTP: out.push_back(reinterpret_cast<float*>(f->extended_data[0])[s]); break;
                case AV_SAMPLE_FMT_FLT: out.push_back(reinterpret_cast<float*>(f->data[0])[s * channels]); break;
                case AV_SAMPLE_FMT_S16P: out.push_back(reinterpret_cast<int16_t*>(f->extended_data[0])[s] / 32768.0f); break;
                case AV_SAMPLE_FMT_S16: out.push_back(reinterpret_cast<int16_t*>(f->data[0])[s * channels] / 32768.0f); break;
                case AV_SAMPLE_FMT_S32P: out.push_back(float(reinterpret_cast<int32_t*>(f->extended_data[0])[s] / 2147483648.0)); break;
                case AV_SAMPLE_FMT_S32: out.push_back(float(reinterpret_cast<int32_t*>(f->data[0])[s * channels] / 2147483648.0)); break;
                default: return {};
                }
            }
            av_frame_unref(f.get());
            continue;
        }
        if (ret == AVERROR_EOF || (ret != AVERROR(EAGAIN)))
            break;
        if (eof)
            break;
        if (av_read_frame(fmt.get(), pkt.get()) < 0) {
            eof = true;
            avcodec_send_packet(dec.get(), nullptr);
            continue;
        }
        if (pkt->stream_index == index && avcodec_send_packet(dec.get(), pkt.get()) == 0) {
            sentPts = pkt->pts;
            sentDuration = pkt->duration;
            fresh = true;
        }
        av_packet_unref(pkt.get());
    }
    return out;
}

struct Clip
{
    const char* file;
    double start, stop;
    int transition = -1;      // into the next clip
    double overlap = 0;
};

enum class Job { Render, Wav, Mp3 };

class CutsAndLengths : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        std::string why;
        auto clip = [&](const char* name, testkit::ClipOptions o) {
            ASSERT_TRUE(testkit::makeClip(s_dir->path(name), o, &why)) << name << ": " << why;
        };
        testkit::ClipOptions tone;   // 440 Hz (880 Hz on the right) throughout
        tone.video = false;
        tone.seconds = 4;
        for (const char* name : {"tone.mp3", "tone.m4a", "tone.wav"})
            clip(name, tone);
        testkit::ClipOptions vorbis = tone;
        vorbis.audioEncoder = "libvorbis";
        clip("tone.ogg", vorbis);
        testkit::ClipOptions flac = tone;
        flac.audioEncoder = "flac";
        clip("tone.flac", flac);
        testkit::ClipOptions opus = tone;
        opus.audioEncoder = "libopus";
        opus.sampleRate = 48000;
        clip("tone.opus", opus);
        testkit::ClipOptions movie = tone;   // pictures with AAC sound
        movie.video = true;
        clip("movie.mp4", movie);

        // A rising tone: no two stretches of it alike, so that a cut in the
        // wrong place cannot pass for the right one.
        testkit::ClipOptions sweep = tone;
        sweep.seconds = 7;
        sweep.toneHz = 220;
        sweep.toneRise = 80;
        struct Kind
        {
            const char* name;
            const char* encoder;
            int rate, channels;
        };
        const Kind kinds[] = {
            {"ima.wav", "adpcm_ima_wav", 44100, 1}, {"ms.wav", "adpcm_ms", 44100, 2},
            {"sweep.wma", "wmav2", 44100, 2},       {"opus.mka", "libopus", 48000, 2},
            {"opus.webm", "libopus", 48000, 2},     {"vorbis.mka", "libvorbis", 44100, 2},
            {"vorbis.webm", "libvorbis", 44100, 2}, {"sweep.mp2", "mp2", 44100, 2},
            {"sweep.ac3", "ac3", 48000, 2},         {"sweep.eac3", "eac3", 48000, 2},
            {"ima.w64", "adpcm_ima_wav", 44100, 2}, {"ac3.mka", "ac3", 44100, 2},
            {"yamaha.wav", "adpcm_yamaha", 44100, 2},
        };
        for (const Kind& k : kinds) {
            testkit::ClipOptions o = sweep;
            o.audioEncoder = k.encoder;
            o.sampleRate = k.rate;
            o.channels = k.channels;
            clip(k.name, o);
        }
        testkit::ClipOptions opusMovie = sweep;   // pictures with Opus sound
        opusMovie.video = true;
        opusMovie.audioEncoder = "libopus";
        opusMovie.sampleRate = 48000;
        clip("opus-movie.mkv", opusMovie);

        // A white corner and a flat dark grey tell the clips of a join apart.
        testkit::ClipOptions bright;
        bright.seconds = 1;
        bright.corner = true;
        bright.toneHz = 880;
        clip("bright.mp4", bright);
        testkit::ClipOptions shortSound;   // 2 s of pictures, 1 s of sound
        shortSound.seconds = 2;
        shortSound.soundSeconds = 1;
        shortSound.luma = 40;
        clip("short-sound.mp4", shortSound);
        testkit::ClipOptions longSound = shortSound;   // 1 s of pictures, 2 s of sound
        longSound.seconds = 1;
        longSound.soundSeconds = 2;
        clip("long-sound.mp4", longSound);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Runs `job` over `clips` into `out`: "" when it was written. `seconds`
    // is the timeline's length as the windows read it.
    static std::string run(const std::vector<Clip>& clips, Job job, const OutputPlan* custom,
                           int format, const std::string& out, double& seconds)
    {
        EngineCore core;
        std::string why;
        for (const Clip& c : clips) {
            const std::string path = s_dir->path(c.file);
            if (job == Job::Render
                && !core.timeline().addVideo(path, c.start, c.stop, c.transition, c.overlap, why))
                return "video clip refused: " + why;
            if (!core.timeline().addAudio(path, c.start, c.stop, c.overlap, why))
                return "audio clip refused: " + why;
        }
        seconds = core.timeline().duration();
        OutputPlan plan;
        bool planned = true;
        if (custom) {
            plan = *custom;
        } else if (job == Job::Wav) {
            planned = planWavExport(2, 44100, 2, plan, why);
        } else if (job == Job::Mp3) {
            planned = planMp3Export(44100, 128, plan, why);
        } else {
            planned = applySetting(core.settings(), "OutputFormat", std::to_string(format))
                && resolveOutputPlan(core.settings(), plan, why);
        }
        if (!planned)
            return "not planned: " + why;
        return testkit::renderToEnd(core, plan, out);
    }

    static testkit::TempDir* s_dir;
};

testkit::TempDir* CutsAndLengths::s_dir = nullptr;

// The first samples of a trimmed clip are the source's from the cut on, as
// a decode of the whole file gives them: codecs that build a block on the
// ones before it (MP3, AAC, Vorbis, Opus) are decoded from before the cut,
// files whose seeks land elsewhere than they say (ADPCM WAV, raw streams)
// are counted from their beginning (ADPCM decoded all the way), and milliseconds-timed containers
// (Matroska, WMA) take each frame's sample from the frames before. Samples a
// decoder drops at the start (Opus's pre-skip, the decoder's delay) leave
// no silence before the first.
TEST_F(CutsAndLengths, TrimmedSoundStartsAtItsCut)
{
    struct Case
    {
        const char* file;
        double start, stop;
        bool render;   // the sound of a video render, else a WAV export
    };
    const Case cases[] = {
        {"tone.mp3", 2.3, 3.3, false},   {"tone.mp3", 1.0, 2.0, false},
        {"tone.mp3", 0.6, 1.1, false},   // the pre-roll reaches the file's start
        {"tone.m4a", 2.3, 3.3, false},   {"tone.m4a", 3.05, 3.5, false},
        {"tone.ogg", 2.3, 3.3, false},   {"tone.opus", 2.3, 3.3, false},
        {"tone.flac", 2.3, 3.3, false},  {"tone.wav", 2.3, 3.3, false},
        {"movie.mp4", 2.3, 3.3, true},   {"tone.mp3", 1.7, 2.9, true},
        {"ima.wav", 3.0, 4.0, false},    {"ima.wav", 6.0, 6.5, false},
        {"ms.wav", 2.0, 3.0, false},     {"ms.wav", 5.5, 6.5, false},
        {"sweep.wma", 0, 1.0, false},    {"sweep.wma", 3.0, 4.0, false},
        {"opus.mka", 0, 1.0, false},     {"opus.mka", 1.0, 2.0, false},
        {"opus.webm", 0, 1.0, false},    {"opus.webm", 3.0, 4.0, false},
        {"vorbis.mka", 0, 1.0, false},   {"vorbis.mka", 3.0, 4.0, false},
        {"vorbis.webm", 2.3, 3.3, false},
        {"sweep.mp2", 1.0, 2.0, false},  {"sweep.mp2", 3.0, 4.0, false},
        {"sweep.mp2", 5.5, 6.5, false},  {"sweep.ac3", 1.0, 2.0, false},
        {"sweep.ac3", 3.0, 4.0, false},  {"sweep.ac3", 5.5, 6.5, false},
        {"sweep.eac3", 3.0, 4.0, false}, {"opus-movie.mkv", 1.0, 2.0, true},
        {"ima.w64", 5.5, 6.5, false},    {"ac3.mka", 5.5, 6.5, false},
        {"yamaha.wav", 3.0, 4.0, false},   // its predictor never starts afresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.start << " to " << c.stop
                                        << (c.render ? " in a render" : " exported"));
        int sourceRate = 0, outRate = 0, sourceChannels = 0;
        std::vector<FramePlace> places;
        const std::vector<float> whole = decodeWhole(s_dir->path(c.file), sourceRate, &places, &sourceChannels);
        ASSERT_GT(sourceRate, 0);
        OutputPlan plan;
        plan.muxer = c.render ? "avi" : "wav";
        plan.video.enabled = c.render;
        plan.video.encoder = "mpeg4";
        plan.audio.encoder = "pcm_s16le";
        plan.audio.sampleRate = sourceRate;
        plan.audio.channels = sourceChannels;   // no mixing
        plan.audio.bitRate = 0;
        const std::string out = s_dir->path("cut.bin");
        double seconds = 0;
        ASSERT_EQ(run({{c.file, c.start, c.stop}}, c.render ? Job::Render : Job::Wav, &plan, 0, out,
                      seconds),
                  "");
        const std::vector<float> got = decodeWhole(out, outRate);
        ASSERT_EQ(outRate, sourceRate);
        // The first sample at or after the cut on the file's time line.
        const int64_t cut = std::llround(c.start * sourceRate);
        size_t from = whole.size();
        for (size_t i = 0; i < places.size() && from == whole.size(); ++i) {
            const size_t end = i + 1 < places.size() ? places[i + 1].index : whole.size();
            if (places[i].time + int64_t(end - places[i].index) > cut)
                from = places[i].index + size_t(std::max<int64_t>(0, cut - places[i].time));
        }
        const size_t count = size_t(std::llround((c.stop - c.start) * sourceRate));
        ASSERT_GE(got.size(), count);
        ASSERT_GE(whole.size(), from + count);
        size_t firstWrong = count;
        for (size_t i = 0; i < count && firstWrong == count; ++i)
            if (std::abs(got[i] - whole[from + i]) > 1e-3f)
                firstWrong = i;
        EXPECT_EQ(firstWrong, count) << "sample " << firstWrong << ": " << got[firstWrong]
                                     << " where the source has " << whole[from + firstWrong];
    }
}

// A clip keeps its range in every output: a sound shorter than its pictures
// goes on as silence, pictures shorter than their sound hold their last
// one. The output is as long as the timeline the windows show, and each
// clip of a join plays where the timeline puts it.
TEST_F(CutsAndLengths, AClipKeepsItsRangeWhicheverStreamEndsFirst)
{
    struct Case
    {
        const char* name;
        std::vector<Clip> clips;
        Job job;
        int format;            // renders: the output format's code
        double seconds;
        double toneFrom;       // the third clip's sound plays from here (0: not checked)
        double brightFrom;     // its pictures show from here (0: not checked)
    };
    const std::vector<Case> cases = {
        {"short sound to WAV", {{"short-sound.mp4", 0, 2}}, Job::Wav, 0, 2.0, 0, 0},
        {"short sound trimmed to WAV", {{"short-sound.mp4", 0.5, 2}}, Job::Wav, 0, 1.5, 0, 0},
        {"short sound in an MP3 join",
         {{"bright.mp4", 0, 1}, {"short-sound.mp4", 0, 2}, {"bright.mp4", 0, 1}}, Job::Mp3, 0, 4.0, 3.0, 0},
        {"short sound in an MP4 join",
         {{"bright.mp4", 0, 1}, {"short-sound.mp4", 0, 2}, {"bright.mp4", 0, 1}}, Job::Render, 12, 4.0, 3.0, 0},
        {"long sound to GIF", {{"long-sound.mp4", 0, 2}}, Job::Render, 17, 2.0, 0, 0},
        {"long sound to MP4", {{"long-sound.mp4", 0, 2}}, Job::Render, 12, 2.0, 0, 0},
        {"long sound in a GIF join",
         {{"bright.mp4", 0, 1}, {"long-sound.mp4", 0, 2}, {"bright.mp4", 0, 1}}, Job::Render, 17, 4.0, 0, 3.0},
        {"long sound in a GIF join with a transition",
         {{"bright.mp4", 0, 1}, {"long-sound.mp4", 0, 2, 3, 0.5}, {"bright.mp4", 0, 1}}, Job::Render, 17, 3.5, 0, 0},
        {"long sound in an AVI join",
         {{"bright.mp4", 0, 1}, {"long-sound.mp4", 0, 2}, {"bright.mp4", 0, 1}}, Job::Render, 8, 4.0, 0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = s_dir->path(std::string("out-") + c.name);
        double timeline = 0;
        ASSERT_EQ(run(c.clips, c.job, nullptr, c.format, out, timeline), "");
        EXPECT_NEAR(timeline, c.seconds, 0.05);
        const testkit::MediaFacts f = testkit::inspectMedia(out);
        ASSERT_TRUE(f.opened);
        if (c.job == Job::Render) {
            EXPECT_NEAR(f.videoDuration, timeline, 0.05);
        } else {
            int rate = 0;
            const std::vector<float> sound = decodeWhole(out, rate);
            ASSERT_GT(rate, 0);
            // MP3's own encoder delay and padding left out, to the sample for WAV.
            EXPECT_NEAR(double(sound.size()) / rate, timeline, c.job == Job::Wav ? 1e-4 : 0.05);
        }
        if (c.clips.size() == 1 && c.job != Job::Render) {
            EXPECT_LT(testkit::soundLevel(out, c.seconds - 0.4, c.seconds - 0.1), 0.01);   // silence, not cut off
        }
        if (c.toneFrom > 0) {
            EXPECT_LT(testkit::soundLevel(out, c.toneFrom - 0.3, c.toneFrom - 0.05), 0.01);
            EXPECT_GT(testkit::soundLevel(out, c.toneFrom + 0.1, c.toneFrom + 0.5), 0.1);
        }
        if (c.brightFrom > 0) {
            const auto corner = [&](double t) { return testkit::regionLuma(out, t, 0, 0, 0.5, 0.5); };
            EXPECT_LT(corner(c.brightFrom - 0.2), 100);   // the held last picture
            EXPECT_GT(corner(c.brightFrom + 0.2), 150);
        }
    }
}

} // namespace
