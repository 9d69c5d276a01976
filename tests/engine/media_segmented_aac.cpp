// AAC encoded in segments on several threads against the same sound encoded
// in one pass: same packets' timeline and length, and no seam worse than the
// one-pass encode's worst frames nearby. Also the M4A export end to end.

#include "engine/core/EncoderSink.h"
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/SegmentedAacEncoder.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <filesystem>
#include <thread>
#include <chrono>

namespace {

constexpr int kRate = 44100;
constexpr int kFrame = 1024;

using Sound = std::vector<std::vector<float>>;   // per channel

// (a) a sine sweep 30 Hz .. 16 kHz.
Sound sweep(double seconds, int channels)
{
    const size_t n = size_t(seconds * kRate);
    Sound s(static_cast<size_t>(channels), std::vector<float>(n));
    const double f0 = 30, f1 = 16000, k = std::log(f1 / f0) / seconds;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double phase = 2 * M_PI * f0 * (std::exp(k * t) - 1) / k;
        for (int c = 0; c < channels; ++c)
            s[size_t(c)][i] = float(0.5 * std::sin(phase + c * 0.3));
    }
    return s;
}

// (b) a quiet tone with clicks and noise bursts on and around every seam.
Sound clicksAtSeams(double seconds, int channels, int64_t segmentSamples)
{
    const size_t n = size_t(seconds * kRate);
    Sound s(static_cast<size_t>(channels), std::vector<float>(n));
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(c)][i] = float(0.05 * std::sin(2 * M_PI * 330 * double(i) / kRate));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.8f, 0.8f);
    const int64_t offsets[] = {0, -1, 1, -1024, 1024, -512, 512, -2048, 2048, -1500, 700, -3072};
    int which = 0;
    for (int64_t seam = segmentSamples; seam + 8192 < int64_t(n); seam += segmentSamples, ++which) {
        const int64_t at = seam + offsets[size_t(which) % std::size(offsets)];
        // A click exactly there, and a burst of noise beginning there on odd seams.
        for (int c = 0; c < channels; ++c)
            s[size_t(c)][size_t(at)] = 0.95f;
        if (which % 2)
            for (int64_t i = at; i < at + 300; ++i)
                for (int c = 0; c < channels; ++c)
                    s[size_t(c)][size_t(i)] = noise(random);
        // And one a frame on, to catch a window change after the seam.
        for (int c = 0; c < channels; ++c)
            s[size_t(c)][size_t(seam + 1024 + 17)] = -0.9f;
    }
    return s;
}

// (c) a mix: chords that change, a sweep, noise with a varying level, drum-like hits.
Sound mix(double seconds, int channels)
{
    const size_t n = size_t(seconds * kRate);
    Sound s(static_cast<size_t>(channels), std::vector<float>(n));
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.f, 1.f);
    const double roots[] = {110, 146.8, 164.8, 98};
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double root = roots[size_t(t / 2.5) % std::size(roots)];
        double v = 0.12 * std::sin(2 * M_PI * root * t) + 0.08 * std::sin(2 * M_PI * root * 1.25 * t)
            + 0.06 * std::sin(2 * M_PI * root * 1.5 * t);
        v += 0.05 * std::sin(2 * M_PI * (200 + 3000 * std::fmod(t, 7.0) / 7.0) * t);
        v += 0.04 * (0.5 + 0.5 * std::sin(2 * M_PI * 0.13 * t)) * noise(random);
        const double beat = std::fmod(t, 0.4641);
        if (beat < 0.05)
            v += 0.5 * std::exp(-beat * 80) * noise(random);
        for (int c = 0; c < channels; ++c)
            s[size_t(c)][i] = float(v * (c ? 0.9 : 1.0));
    }
    return s;
}

CodecContextPtr openAac(int channels, int64_t bitRate)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    CodecContextPtr enc(avcodec_alloc_context3(codec));
    enc->sample_rate = kRate;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->bit_rate = bitRate;
    enc->time_base = {1, kRate};
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc.get(), codec, nullptr) < 0)
        return nullptr;
    return enc;
}

// Frames of the sound: as the render gives them (uneven sizes on purpose),
// or of one encoder frame each.
void feed(const Sound& sound, const std::function<void(const AVFrame*)>& take, bool even = false)
{
    const size_t n = sound[0].size();
    FramePtr f = makeFrame();
    size_t at = 0;
    for (int k = 0; at < n; ++k) {
        const size_t wanted = even ? size_t(kFrame) : k % 3 == 0 ? 1152 : 4096;
        const int size = int(std::min<size_t>(n - at, wanted));
        f->format = AV_SAMPLE_FMT_FLTP;
        f->sample_rate = kRate;
        f->nb_samples = size;
        av_channel_layout_default(&f->ch_layout, int(sound.size()));
        ASSERT_GE(av_frame_get_buffer(f.get(), 0), 0);
        for (size_t c = 0; c < sound.size(); ++c)
            std::memcpy(f->extended_data[c], sound[c].data() + at, size_t(size) * sizeof(float));
        f->pts = int64_t(at);
        take(f.get());
        av_frame_unref(f.get());
        at += size_t(size);
    }
}

std::vector<PacketPtr> onePass(const Sound& sound, int64_t bitRate)
{
    CodecContextPtr enc = openAac(int(sound.size()), bitRate);
    std::vector<PacketPtr> out;
    PacketPtr p = makePacket();
    auto drain = [&] {
        while (avcodec_receive_packet(enc.get(), p.get()) >= 0) {
            out.push_back(makePacket());
            av_packet_move_ref(out.back().get(), p.get());
        }
    };
    feed(sound, [&](const AVFrame* frame) {
        EXPECT_GE(avcodec_send_frame(enc.get(), frame), 0);
        drain();
    }, true);
    avcodec_send_frame(enc.get(), nullptr);
    drain();
    return out;
}

std::vector<PacketPtr> segmented(const Sound& sound, int64_t bitRate, SegmentedAacEncoder::Layout layout,
                                 std::string& why)
{
    CodecContextPtr reference = openAac(int(sound.size()), bitRate);
    std::vector<PacketPtr> out;
    SegmentedAacEncoder encoder(reference.get(), {}, layout, [&](AVPacket* p, std::string&) {
        out.push_back(makePacket());
        av_packet_ref(out.back().get(), p);
        return true;
    });
    bool ok = true;
    feed(sound, [&](const AVFrame* f) {
        if (ok)
            ok = encoder.add(f, why);
    });
    if (ok)
        ok = encoder.finish(why);
    if (!ok)
        out.clear();
    return out;
}

// Decodes the packets; the priming frame is left out.
Sound decode(const std::vector<PacketPtr>& packets, int channels, bool& clean)
{
    CodecContextPtr ref = openAac(channels, 128000);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    dec->sample_rate = kRate;
    av_channel_layout_default(&dec->ch_layout, channels);
    dec->extradata = static_cast<uint8_t*>(av_mallocz(size_t(ref->extradata_size) + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(dec->extradata, ref->extradata, size_t(ref->extradata_size));
    dec->extradata_size = ref->extradata_size;
    clean = avcodec_open2(dec.get(), codec, nullptr) >= 0;
    Sound out(static_cast<size_t>(channels));
    FramePtr f = makeFrame();
    auto drain = [&] {
        while (avcodec_receive_frame(dec.get(), f.get()) >= 0) {
            for (int c = 0; c < channels; ++c) {
                const float* p = reinterpret_cast<const float*>(f->extended_data[c]);
                out[size_t(c)].insert(out[size_t(c)].end(), p, p + f->nb_samples);
            }
            av_frame_unref(f.get());
        }
    };
    for (const PacketPtr& p : packets) {
        if (avcodec_send_packet(dec.get(), p.get()) < 0)
            clean = false;
        drain();
    }
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    for (auto& ch : out)
        ch.erase(ch.begin(), ch.begin() + std::min<ptrdiff_t>(kFrame, ptrdiff_t(ch.size())));
    return out;
}

// Root mean square error of each 1024-sample frame against the source.
std::vector<double> frameErrors(const Sound& source, const Sound& decoded)
{
    const size_t n = source[0].size();
    std::vector<double> e((n + kFrame - 1) / kFrame);
    for (size_t f = 0; f < e.size(); ++f) {
        double sum = 0;
        size_t count = 0;
        for (size_t c = 0; c < source.size(); ++c)
            for (size_t i = f * kFrame; i < std::min(n, (f + 1) * kFrame); ++i, ++count) {
                const double d = double(decoded[c][i]) - double(source[c][i]);
                sum += d * d;
            }
        e[f] = std::sqrt(sum / double(std::max<size_t>(1, count)));
    }
    return e;
}

int64_t durationSum(const std::vector<PacketPtr>& packets)
{
    int64_t d = 0;
    for (const PacketPtr& p : packets)
        d += p->duration;
    return d;
}

// A sound's one-pass encode, decoded: what a segmented encode is held to.
struct OnePass
{
    std::vector<PacketPtr> packets;
    Sound decoded;
    bool clean = false;
};

OnePass encodeOnePass(const Sound& source)
{
    OnePass r;
    r.packets = onePass(source, 128000);
    r.decoded = decode(r.packets, int(source.size()), r.clean);
    return r;
}

// The three-minute mix and its one-pass encode, which both the encoder's
// seams and the export are held to. That encode is the longest serial step
// here: it is made once, on a thread of its own that the first test asking
// for it starts, while that test's own encodes run.
const Sound& threeMinuteMix()
{
    static const Sound sound = mix(180.0, 2);
    return sound;
}

std::shared_future<OnePass> threeMinuteMixOnePass()
{
    static const std::shared_future<OnePass> encoded =
        std::async(std::launch::async, [] { return encodeOnePass(threeMinuteMix()); }).share();
    return encoded;
}

struct SeamCase
{
    const char* name;
    std::function<Sound(int64_t segmentSamples)> make;   // empty: the three-minute mix
    SegmentedAacEncoder::Layout layout;
};

// A case's encodes: the one-pass one and the segmented one, decoded.
struct SeamRun
{
    std::optional<Sound> ownSource;   // none: the three-minute mix
    std::shared_future<OnePass> one;
    std::vector<PacketPtr> seg;
    std::string why;
    Sound segOut;
    bool segClean = false;
    const Sound& source() const { return ownSource ? *ownSource : threeMinuteMix(); }
};

// Runs both encodes of a case at once: the one-pass encode on a thread of
// its own beside the segmented encoder's threads.
SeamRun encodeCase(const SeamCase& c)
{
    SeamRun run;
    if (c.make)
        run.ownSource = c.make(int64_t(c.layout.segmentFrames) * kFrame);
    const Sound& source = run.source();
    run.one = c.make ? std::async(std::launch::async, [&source] { return encodeOnePass(source); }).share()
                     : threeMinuteMixOnePass();
    run.seg = segmented(source, 128000, c.layout, run.why);
    run.segOut = decode(run.seg, int(source.size()), run.segClean);
    run.one.wait();
    return run;
}

// A seam frame may be this much worse than the worst one-pass frame within
// kNear frames of it (plus a floor for near-silent stretches). Measured: the
// mix's worst seam is 1.04 times that, the others 1.00; a seam whose encoder
// had not settled was 10 to 400 times worse.
constexpr double kMargin = 1.25;
constexpr double kFloor = 1e-4;
constexpr int kNear = 16;

} // namespace

TEST(SegmentedAac, SeamsAreAsCleanAsOnePassAndTheLengthIsTheSame)
{
    SegmentedAacEncoder::Layout small;
    small.segmentFrames = 64;   // a seam every 1.5 s, past the pre-roll from 12 s on
    small.threads = 4;
    SegmentedAacEncoder::Layout standard;   // the export's own layout
    const SeamCase cases[] = {
        {"sweep", [](int64_t) { return sweep(40.0, 2); }, small},
        {"clicks and bursts at seams", [](int64_t seg) { return clicksAtSeams(30.0, 2, seg); }, small},
        {"clicks mono", [](int64_t seg) { return clicksAtSeams(8.3, 1, seg); }, small},
        {"three-minute mix", nullptr, standard},
    };
    // The cases are independent: their encodes all run at once (the mix's
    // one-pass encode first, the longest), and the checks follow in order.
    threeMinuteMixOnePass();
    std::vector<std::future<SeamRun>> runs;
    for (const SeamCase& c : cases)
        runs.push_back(std::async(std::launch::async, encodeCase, std::cref(c)));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const SeamCase& c = cases[k];
        SCOPED_TRACE(c.name);
        const SeamRun run = runs[k].get();
        const int64_t segmentSamples = int64_t(c.layout.segmentFrames) * kFrame;
        const Sound& source = run.source();
        const std::vector<PacketPtr>& one = run.one.get().packets;
        const std::vector<PacketPtr>& seg = run.seg;
        ASSERT_EQ(run.why, "");
        ASSERT_EQ(seg.size(), one.size());
        for (size_t i = 0; i < one.size(); ++i) {
            ASSERT_EQ(seg[i]->pts, one[i]->pts) << i;
            ASSERT_EQ(seg[i]->dts, one[i]->dts) << i;
            ASSERT_EQ(seg[i]->duration, one[i]->duration) << i;
        }
        EXPECT_EQ(durationSum(seg), durationSum(one));
        // The first segment is the one-pass encode's own start.
        for (size_t i = 0; i < size_t(c.layout.segmentFrames) && i < one.size(); ++i)
            ASSERT_TRUE(seg[i]->size == one[i]->size
                        && std::memcmp(seg[i]->data, one[i]->data, size_t(one[i]->size)) == 0) << i;

        const Sound& oneOut = run.one.get().decoded;
        const Sound& segOut = run.segOut;
        EXPECT_TRUE(run.one.get().clean);
        EXPECT_TRUE(run.segClean);
        ASSERT_EQ(segOut[0].size(), oneOut[0].size());
        ASSERT_GE(segOut[0].size(), source[0].size());
        const std::vector<double> oneErr = frameErrors(source, oneOut);
        const std::vector<double> segErr = frameErrors(source, segOut);
        double worstRatio = 0, worstSeam = 0, worstOne = 0;
        for (int64_t seam = segmentSamples; seam < int64_t(source[0].size()); seam += segmentSamples) {
            const int64_t s = seam / kFrame;
            double near = 0;
            for (int64_t f = std::max<int64_t>(0, s - kNear); f < std::min<int64_t>(int64_t(oneErr.size()), s + kNear); ++f)
                near = std::max(near, oneErr[size_t(f)]);
            for (int64_t f = std::max<int64_t>(0, s - 3); f < std::min<int64_t>(int64_t(segErr.size()), s + 3); ++f) {
                EXPECT_LE(segErr[size_t(f)], kMargin * near + kFloor) << "frame " << f << " at the seam of sample " << seam;
                if (segErr[size_t(f)] / near > worstRatio) {
                    worstRatio = segErr[size_t(f)] / near;
                    worstSeam = segErr[size_t(f)];
                    worstOne = near;
                }
            }
        }
        double oneMax = *std::max_element(oneErr.begin(), oneErr.end());
        double segMax = *std::max_element(segErr.begin(), segErr.end());
        std::printf("[%s] worst seam frame error %.6f vs one-pass nearby worst %.6f (ratio %.3f); "
                    "overall worst one-pass %.6f segmented %.6f\n",
                    c.name, worstSeam, worstOne, worstRatio, oneMax, segMax);
    }
}

namespace {

// Sound as a 32-bit float WAV file.
bool writeFloatWav(const std::string& path, const Sound& sound)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t channels = uint32_t(sound.size()), frames = uint32_t(sound[0].size());
    const uint32_t bytes = frames * channels * 4;
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);   // IEEE float
    u16(uint16_t(channels));
    u32(kRate);
    u32(kRate * channels * 4);
    u16(uint16_t(channels * 4));
    u16(32);
    out.write("data", 4);
    u32(bytes);
    std::vector<float> interleaved(size_t(frames) * channels);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c)
            interleaved[i * channels + c] = sound[c][i];
    out.write(reinterpret_cast<const char*>(interleaved.data()), std::streamsize(bytes));
    return bool(out);
}

struct FileSound
{
    bool opened = false, clean = true;
    double duration = 0;           // the stream's, in seconds
    std::vector<PacketPtr> packets;
    Sound decoded;                 // priming left out as the file says
};

FileSound readM4a(const std::string& path)
{
    FileSound r;
    const testkit::InputPtr in = testkit::openInput(path);
    if (!in || in->nb_streams != 1)
        return r;
    AVFormatContext* raw = in.get();
    AVStream* st = raw->streams[0];
    r.duration = double(st->duration) * av_q2d(st->time_base);
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), st->codecpar);
    dec->pkt_timebase = st->time_base;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return r;
    r.opened = true;
    const int channels = dec->ch_layout.nb_channels;
    r.decoded.resize(size_t(channels));
    FramePtr f = makeFrame();
    PacketPtr p = makePacket();
    auto drain = [&] {
        while (avcodec_receive_frame(dec.get(), f.get()) >= 0) {
            for (int c = 0; c < channels; ++c) {
                const float* d = reinterpret_cast<const float*>(f->extended_data[c]);
                r.decoded[size_t(c)].insert(r.decoded[size_t(c)].end(), d, d + f->nb_samples);
            }
            av_frame_unref(f.get());
        }
    };
    while (av_read_frame(raw, p.get()) >= 0) {
        r.packets.push_back(makePacket());
        av_packet_ref(r.packets.back().get(), p.get());
        if (avcodec_send_packet(dec.get(), p.get()) < 0)
            r.clean = false;
        av_packet_unref(p.get());
        drain();
    }
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    return r;
}

// Exports `source` as M4A; with `cancelAtStart`, cancels at the first
// progress event and answers "cancelled" when no end came.
std::string runExport(EngineCore& core, const std::string& source, double seconds,
                      const std::string& out, bool cancelAtStart = false)
{
    std::string why;
    if (!core.timeline().addAudio(source, 0, seconds, 0, why))
        return "refused: " + why;
    OutputPlan plan;
    if (!planM4aExport("128000", "44100", "2", plan, why))
        return "refused: " + why;
    std::promise<std::string> done;
    std::promise<void> started;
    bool announced = false;
    RenderEvents events;
    events.progress = [&](double, double) {
        if (!announced) {
            announced = true;
            started.set_value();
        }
    };
    events.finished = [&](bool ok, const std::string& w) { done.set_value(ok ? "" : "failed: " + w); };
    if (!core.render(plan, out, std::move(events), why))
        return "refused: " + why;
    auto result = done.get_future();
    if (cancelAtStart) {
        started.get_future().wait();
        core.cancel();   // joins the worker: an end it sent is there already
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                   ? "ended: " + result.get() : "cancelled";
    }
    return result.get();
}

// The export cuts its sound into segments only where cores are free: these
// tests take every core as free, so that they do on a busy machine too.
class AllCoresFree
{
public:
    AllCoresFree()
    {
        if (const char* v = std::getenv(kName))
            m_before = v;
        setenv(kName, "64", 1);
    }
    ~AllCoresFree()
    {
        if (m_before)
            setenv(kName, m_before->c_str(), 1);
        else
            unsetenv(kName);
    }

private:
    static constexpr const char* kName = "QUILLON_IDLE_CORES";
    std::optional<std::string> m_before;
};

} // namespace

TEST(SegmentedAac, TheM4aExportPlaysTheWholeLengthAndMatchesAOnePassEncode)
{
    AllCoresFree segmented;
    testkit::TempDir dir;
    // The one-pass encode to compare with runs beside the export.
    const std::shared_future<OnePass> reference = threeMinuteMixOnePass();
    const Sound& source = threeMinuteMix();
    const std::string wav = dir.path("mix.wav");
    ASSERT_TRUE(writeFloatWav(wav, source));
    const std::string out = dir.path("mix.m4a");
    {
        EngineCore core;
        ASSERT_EQ(runExport(core, wav, 180.0, out), "");
    }
    const FileSound file = readM4a(out);
    ASSERT_TRUE(file.opened);
    EXPECT_TRUE(file.clean);
    const std::vector<PacketPtr>& one = reference.get().packets;
    // Same packets on the same timeline: the priming frame, then one a frame.
    ASSERT_EQ(file.packets.size(), one.size());
    EXPECT_EQ(durationSum(file.packets), durationSum(one));
    // The file plays exactly the source's length, priming left out.
    EXPECT_DOUBLE_EQ(file.duration, double(source[0].size()) / kRate);
    const Sound& oneOut = reference.get().decoded;
    ASSERT_TRUE(reference.get().clean);
    ASSERT_EQ(file.decoded.size(), source.size());
    EXPECT_EQ(file.decoded[0].size(), oneOut[0].size());
    const std::vector<double> oneErr = frameErrors(source, oneOut);
    const std::vector<double> fileErr = frameErrors(source, file.decoded);
    const int64_t seg = int64_t(SegmentedAacEncoder::Layout{}.segmentFrames) * kFrame;
    for (int64_t seam = seg; seam < int64_t(source[0].size()); seam += seg) {
        const int64_t s = seam / kFrame;
        double near = 0;
        for (int64_t f = s - kNear; f < std::min<int64_t>(int64_t(oneErr.size()), s + kNear); ++f)
            near = std::max(near, oneErr[size_t(f)]);
        for (int64_t f = s - 3; f < std::min<int64_t>(int64_t(fileErr.size()), s + 3); ++f)
            EXPECT_LE(fileErr[size_t(f)], kMargin * near + kFloor) << "frame " << f;
    }
}

TEST(SegmentedAac, ACancelledExportStopsItsEncodersAndLeavesNothing)
{
    AllCoresFree segmented;
    testkit::TempDir dir;
    const std::string wav = dir.path("mix.wav");
    ASSERT_TRUE(writeFloatWav(wav, threeMinuteMix()));
    const std::string out = dir.path("cancelled.m4a");
    {
        EngineCore core;
        EXPECT_EQ(runExport(core, wav, 120.0, out, true), "cancelled");
    }
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.root()))
        files += e.path().filename() != "mix.wav";
    EXPECT_EQ(files, 0u);
}

TEST(SegmentedAac, AWorkerThatCannotOpenTheEncoderFailsWithItsReason)
{
    CodecContextPtr reference = openAac(2, 128000);
    SegmentedAacEncoder::Layout layout;
    layout.segmentFrames = 4;
    SegmentedAacEncoder encoder(reference.get(), {{"no_such_option_here", "1"}}, layout,
                                [](AVPacket*, std::string&) { return true; });
    std::string why;
    bool ok = true;
    feed(sweep(1.0, 2), [&](const AVFrame* f) {
        if (ok)
            ok = encoder.add(f, why);
    });
    if (ok)
        ok = encoder.finish(why);
    EXPECT_FALSE(ok);
    EXPECT_NE(why.find("audio encoder"), std::string::npos) << why;
}
