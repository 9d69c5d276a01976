// The sound path of renders and exports: pooled chunks, every encoder frame
// size fed with uneven chunks, and remembered probes of changing files.
#include "engine/core/ClipSources.h"
#include "engine/core/EncoderSink.h"
#include "engine/core/MediaInput.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace testkit;

namespace {

// A 441 Hz tone at 0.5 that is on for the first 0.3 s of every 0.5 s.
float gatedTone(int64_t sample, int rate)
{
    const double t = double(sample) / rate;
    if (std::fmod(t, 0.5) >= 0.3)
        return 0.0f;
    return float(0.5 * std::sin(2 * M_PI * 441 * t));
}

} // namespace

TEST(AudioFramePool, GivesWritablePlanesAndTheyOutliveThePool)
{
    FramePtr kept;
    {
        AudioFramePool pool(3, 48000, 4096);
        FramePtr a = pool.get(4096);
        FramePtr b = pool.get(100);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->format, AV_SAMPLE_FMT_FLTP);
        EXPECT_EQ(a->sample_rate, 48000);
        EXPECT_EQ(a->ch_layout.nb_channels, 3);
        EXPECT_EQ(b->nb_samples, 100);
        std::set<uint8_t*> planes;
        for (AVFrame* f : {a.get(), b.get()})
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(f->extended_data[c], f->data[c]);
                EXPECT_TRUE(av_buffer_is_writable(f->buf[c]));
                planes.insert(f->data[c]);
            }
        EXPECT_EQ(planes.size(), 6u);   // no two planes shared
        float* last = reinterpret_cast<float*>(a->data[2]);
        last[4095] = 1.0f;   // the whole plane is there

        uint8_t* returned = b->data[0];
        b.reset();
        FramePtr again = pool.get(64);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->data[0] == returned || again->data[1] == returned
                    || again->data[2] == returned);   // a plane came back

        FramePtr big = pool.get(5000);   // past the pool's size: a frame of its own
        ASSERT_TRUE(big);
        EXPECT_EQ(big->nb_samples, 5000);
        kept = std::move(a);
    }
    reinterpret_cast<float*>(kept->data[0])[0] = 0.5f;   // still owned after the pool went
    EXPECT_EQ(reinterpret_cast<float*>(kept->data[2])[4095], 1.0f);
}

TEST(EncoderSinkSound, UnevenChunksReachEveryEncoderInOrder)
{
    struct Case
    {
        const char* muxer;
        const char* encoder;
        const char* file;
        int rate, channels;
        bool exact;   // lossless: the length to the sample
    };
    const Case cases[] = {
        {"wav", "pcm_s16le", "a.wav", 44100, 2, true},       // any frame size, converted
        {"asf", "wmav2", "a.wma", 44100, 2, false},          // 2048-sample frames, float
        {"ipod", "aac", "a.m4a", 44100, 2, false},           // 1024-sample frames, float
        {"mp3", "libmp3lame", "a.mp3", 44100, 2, false},     // 1152-sample frames
        {"amr", "libopencore_amrnb", "a.amr", 8000, 1, false},   // 160 samples, converted
        {"wav", "pcm_u8", "b.wav", 22050, 1, true},
    };
    // Large first (encoder frames cut straight out of it), then sizes that
    // leave part frames queued.
    const int sizes[] = {16384, 1000, 2048, 3000, 7, 4096, 1152};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OutputPlan plan;
        plan.muxer = c.muxer;
        plan.video.enabled = false;
        plan.audio.encoder = c.encoder;
        RenderFormat format;
        format.hasAudio = true;
        format.sampleRate = c.rate;
        format.channels = c.channels;
        const int64_t total = 3 * int64_t(c.rate);
        format.audioSamples = total;
        format.duration = 3.0;
        const std::string path = dir.path(c.file);
        EncoderSink sink(plan, path);
        std::string why;
        ASSERT_TRUE(sink.begin(format, why)) << why;
        AudioFramePool pool(c.channels, c.rate, 16384);
        int64_t done = 0;
        for (size_t i = 0; done < total; ++i) {
            const int n = int(std::min<int64_t>(sizes[i % std::size(sizes)], total - done));
            FramePtr f = pool.get(n);
            ASSERT_TRUE(f);
            for (int ch = 0; ch < c.channels; ++ch) {
                auto* plane = reinterpret_cast<float*>(f->data[ch]);
                for (int s = 0; s < n; ++s)
                    plane[s] = gatedTone(done + s, c.rate);
            }
            f->pts = done;
            ASSERT_TRUE(sink.audio(f.get(), why)) << why;
            done += n;
        }
        ASSERT_TRUE(sink.end(why)) << why;

        MediaFacts facts = inspectMedia(path);
        ASSERT_TRUE(facts.hasAudio);
        EXPECT_EQ(facts.sampleRate, c.rate);
        EXPECT_EQ(facts.channels, c.channels);
        EXPECT_NEAR(facts.audioDuration, 3.0, c.exact ? 1.0 / c.rate : 0.07);
        // Each on and off stretch where it belongs, away from its edges.
        for (int k = 0; k < 6; ++k) {
            const double on = soundLevel(path, k * 0.5 + 0.08, k * 0.5 + 0.22);
            const double off = soundLevel(path, k * 0.5 + 0.37, k * 0.5 + 0.43);
            EXPECT_GT(on, 0.25) << "stretch " << k;
            EXPECT_LT(off, 0.05) << "stretch " << k;
        }
    }
}

TEST(ProbedFiles, ARewrittenFileIsProbedAgain)
{
    TempDir dir;
    const std::string path = dir.path("clip.mp4");
    ClipOptions first;
    first.seconds = 2.0;
    ASSERT_TRUE(makeClip(path, first));
    MediaInfo a = probeMedia(path);
    ASSERT_TRUE(a.usable) << a.why;
    EXPECT_NEAR(a.duration, 2.0, 0.05);
    EXPECT_NEAR(probeMedia(path).duration, a.duration, 1e-9);

    ClipOptions second;   // the same name, now longer, larger and silent
    second.seconds = 3.0;
    second.width = 320;
    second.height = 240;
    second.audio = false;
    ASSERT_TRUE(makeClip(path, second));
    MediaInfo b = probeMedia(path);
    ASSERT_TRUE(b.usable) << b.why;
    EXPECT_NEAR(b.duration, 3.0, 0.05);
    EXPECT_EQ(b.width, 320);
    EXPECT_FALSE(b.hasAudio);

    ASSERT_TRUE(writeBytes(path, "no longer media"));
    EXPECT_FALSE(probeMedia(path).usable);
}
