// Cuts and lengths checked to the sample and the frame: a trimmed sound
// starts at its cut whatever its kind, and a clip whose sound or pictures end
// before its range keeps its range in every output, so that a join's clips
// stay where the timeline puts them.
#include "engine/core/EngineCore.h"
#include "engine/core/Exports.h"
#include "engine/core/MediaInput.h"
#include "testkit/CoreJob.h"
#include "testkit/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The sound of a file as the ffmpeg command decodes it, 16-bit samples of
// every channel interleaved, at the file's own rate and channels.
struct Decoded
{
    std::vector<int16_t> samples;
    int channels = 0;
    int rate = 0;
    // Where ffmpeg's time line puts the first sample given, counted in
    // samples from the start asked for: the silence before it.
    int64_t lead = 0;
    std::string why;   // empty when decoded

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    // Sample `i` of channel `c`, counting the silence before the first.
    int sample(size_t i, int c) const
    {
        if (int64_t(i) < lead)
            return 0;
        const size_t at = (i - size_t(lead)) * size_t(channels) + size_t(c);
        return at < samples.size() ? samples[at] : 0;
    }
    size_t placedFrames() const { return size_t(std::max<int64_t>(0, lead)) + frames(); }
};

// Every sample of a file's sound as its decoder gives them, and their rate;
// `samples`, when given, gets them as 16-bit samples of every channel
// interleaved (16-bit sound only: the engine's WAV and AVI outputs here).
long decodeAll(const std::string& path, int& rate, Decoded* samples = nullptr)
{
    const testkit::DecodedSound sound = testkit::decodeSound(path, samples != nullptr);
    rate = sound.rate;
    if (samples) {
        samples->rate = sound.rate;
        samples->channels = sound.channels;
        samples->samples.insert(samples->samples.end(), sound.s16.begin(), sound.s16.end());
        samples->why = sound.why;
    }
    return sound.decoded ? long(sound.samples) : 0;
}

// A stretch of a file's sound: from `start` seconds to `stop` (-1: to its end).
struct Cut
{
    std::string path;
    double start = 0;
    double stop = -1;
};

// The sound at each of `cuts` as the ffmpeg command's atrim cuts it. One run
// of ffmpeg decodes each file once and hands its sound to an atrim per cut:
// starting ffmpeg costs more than decoding these files, and a busy machine
// multiplies both. `ownTimes`: cut on the files' own times (-copyts).
std::vector<Decoded> ffmpegDecodeRun(const std::vector<Cut>& cuts, bool ownTimes)
{
    std::vector<Decoded> got(cuts.size());
    const auto failed = [&](const std::string& why) {
        for (Decoded& d : got)
            d.why = why;
        return got;
    };
    QTemporaryDir dir;
    if (cuts.empty() || !dir.isValid())
        return failed("nothing to decode into");
    std::vector<std::string> files;           // ffmpeg's inputs, in order
    std::vector<std::vector<size_t>> ofFile;  // the cuts of each
    for (size_t i = 0; i < cuts.size(); ++i) {
        const auto at = std::find(files.begin(), files.end(), cuts[i].path);
        if (at == files.end()) {
            files.push_back(cuts[i].path);
            ofFile.push_back({i});
        } else {
            ofFile[size_t(at - files.begin())].push_back(i);
        }
    }
    QStringList args = {"-hide_banner", "-nostdin", "-y"};
    if (ownTimes)
        args << "-copyts";
    for (const std::string& f : files)
        args << "-i" << QString::fromStdString(f);
    QStringList graph, outputs;
    for (size_t f = 0; f < files.size(); ++f) {
        QString split = QString("[%1:a:0]asplit=%2").arg(f).arg(ofFile[f].size());
        for (size_t i : ofFile[f])
            split += QString("[in%1]").arg(i);
        graph << split;
    }
    for (size_t i = 0; i < cuts.size(); ++i) {
        QString trim = QString("atrim=start=%1").arg(cuts[i].start, 0, 'f', 6);
        if (cuts[i].stop >= 0)
            trim += QString(":end=%1").arg(cuts[i].stop, 0, 'f', 6);
        graph << QString("[in%1]%2,ashowinfo@cut%1[out%1]").arg(i).arg(trim);
        outputs << "-map" << QString("[out%1]").arg(i) << "-c:a" << "pcm_s16le" << "-f" << "s16le"
                << dir.filePath(QString("cut%1.raw").arg(i));
    }
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(dir.filePath("log"));   // ashowinfo's lines, one per frame
    p.start("ffmpeg", args + QStringList{"-filter_complex", graph.join(';')} + outputs);
    if (!p.waitForStarted(10000))
        return failed("ffmpeg did not start");
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished(10000);
        return failed("ffmpeg took too long");
    }
    QFile logFile(dir.filePath("log"));
    const QString log = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return failed("ffmpeg failed: " + log.right(400).toStdString());
    for (size_t i = 0; i < cuts.size(); ++i) {
        Decoded& d = got[i];
        // ashowinfo's first line for a cut tells its first frame's place and the format.
        const QRegularExpression info(
            QString(R"(\[ashowinfo@cut%1 @ [^\]]*\] n:0 pts:(-?\d+) .* channels:(\d+) .* rate:(\d+) )").arg(i));
        const QRegularExpressionMatch m = info.match(log);
        if (!m.hasMatch()) {
            d.why = "no sound from ffmpeg";
            continue;
        }
        d.channels = m.captured(2).toInt();
        d.rate = m.captured(3).toInt();
        d.lead = m.captured(1).toLongLong() - std::llround(cuts[i].start * d.rate);
        QFile raw(dir.filePath(QString("cut%1.raw").arg(i)));
        if (!raw.open(QIODevice::ReadOnly)) {
            d.why = "no output from ffmpeg";
            continue;
        }
        const QByteArray out = raw.readAll();
        d.samples.resize(size_t(out.size()) / 2);
        std::memcpy(d.samples.data(), out.constData(), d.samples.size() * 2);
    }
    return got;
}

// As ffmpegDecodeRun, on ffmpeg's time line, which starts at the file's
// first timestamp. Matroska times an Opus stream's first block 7 ms before
// the first sample its decoder gives (the pre-skip), where the file's own
// times, and Ogg's, start it: Matroska is cut on its own times, the same as
// ffmpeg's for every other stream there.
std::vector<Decoded> ffmpegDecode(const std::vector<Cut>& cuts)
{
    auto matroska = [](const std::string& path) {
        const QString name = QString::fromStdString(path);
        return name.endsWith(".mka") || name.endsWith(".mkv") || name.endsWith(".webm");
    };
    std::vector<Decoded> got(cuts.size());
    for (const bool ownTimes : {false, true}) {
        std::vector<Cut> some;
        std::vector<size_t> places;
        for (size_t i = 0; i < cuts.size(); ++i)
            if (matroska(cuts[i].path) == ownTimes) {
                some.push_back(cuts[i]);
                places.push_back(i);
            }
        if (some.empty())
            continue;
        std::vector<Decoded> run = ffmpegDecodeRun(some, ownTimes);
        for (size_t k = 0; k < places.size(); ++k)
            got[places[k]] = std::move(run[k]);
    }
    return got;
}

// The first of `count` samples (of every channel) where `got` differs from
// `want` moved on by `shift` samples, beyond `tolerance` (a thousandth of
// full scale: decoders of overlapped blocks round a little differently when
// they start elsewhere); `count` when none does.
size_t firstDifference(const Decoded& got, const Decoded& want, size_t count, int64_t shift = 0,
                       int tolerance = 33)
{
    for (size_t i = 0; i < count; ++i) {
        const int64_t j = int64_t(i) + shift;
        for (int c = 0; c < want.channels; ++c)
            if (j < 0 || std::abs(got.sample(i, c) - want.sample(size_t(j), c)) > tolerance)
                return i;
    }
    return count;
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
        // Raw AAC (ADTS): no container times, its cuts read from the start.
        // No bands coded as noise, whose fill differs by where the decode
        // began (see ACutFileJoinedAgainIsTheWhole): every sample is exact.
        testkit::ClipOptions adts = tone;
        adts.audioEncoder = "aac";
        adts.audioEncoderOptions = "aac_pns=0";
        clip("tone.aac", adts);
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
            {"yamaha.wav", "adpcm_yamaha", 44100, 2}, {"yamaha.mov", "adpcm_yamaha", 44100, 2},
            {"yamaha.avi", "adpcm_yamaha", 44100, 2}, {"yamaha.mkv", "adpcm_yamaha", 44100, 2},
            // Sound alone in an AVI: its header counts it in other units than
            // its packets' times (ADPCM's blocks, PCM's bytes).
            {"mono-yamaha.avi", "adpcm_yamaha", 44100, 1}, {"ima.avi", "adpcm_ima_wav", 44100, 1},
            {"ms.avi", "adpcm_ms", 44100, 2},       {"pcm.avi", "pcm_s16le", 44100, 2},
            {"mp3.avi", "libmp3lame", 44100, 2},    {"ac3.avi", "ac3", 48000, 2},
        };
        for (const Kind& k : kinds) {
            testkit::ClipOptions o = sweep;
            o.audioEncoder = k.encoder;
            o.sampleRate = k.rate;
            o.channels = k.channels;
            clip(k.name, o);
        }
        // Eleven minutes, past where millisecond times are counted from the
        // start: low rates keep them small and quick.
        testkit::ClipOptions eleven = sweep;
        eleven.seconds = 660;
        eleven.toneRise = 0.5;
        eleven.channels = 1;
        eleven.sampleRate = 8000;
        eleven.audioEncoder = "adpcm_yamaha";
        clip("long-yamaha.mkv", eleven);
        testkit::ClipOptions minutes = eleven;   // its header claims a quarter of it
        minutes.seconds = 200;
        clip("minutes-yamaha.avi", minutes);
        eleven.video = true;   // an AVI's length is its pictures'
        eleven.fpsNum = 1;
        eleven.width = eleven.height = 32;
        clip("long-yamaha.avi", eleven);
        // A white flash and a beep together at 2 s, in a WMV: WMA's first
        // sample lies 92 ms after its first picture.
        testkit::ClipOptions flash;
        flash.seconds = 4;
        flash.luma = 0;
        flash.flashAt = flash.toneStart = 2;
        flash.flashSeconds = flash.toneSeconds = 0.2;
        flash.videoEncoder = "wmv2";
        flash.audioEncoder = "wmav2";
        clip("flash.wmv", flash);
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

// A trimmed clip's sound is the source's from the cut on, sample for
// sample as the ffmpeg command's atrim cuts it, with silence before where
// ffmpeg's time line puts the first sample after the cut (WMA's first sample
// lies 92 ms in, Opus's and Vorbis's in Matroska a few). Whatever the codec
// builds its blocks on (MP3's reservoir, AAC's, Vorbis's and Opus's overlap,
// ADPCM's predictor that never starts afresh), whatever the container's
// seeks land on (byte guesses in WAV and raw streams, milliseconds in
// Matroska and ASF), and past ten minutes.
TEST_F(CutsAndLengths, TrimmedSoundStartsAtItsCut)
{
    struct Case
    {
        const char* file;
        double start, stop;
        bool render = false;   // the sound of a video render, else a WAV export
    };
    const Case cases[] = {
        {"tone.mp3", 2.3, 3.3},   {"tone.mp3", 1.0, 2.0},
        {"tone.mp3", 0.6, 1.1},   // the pre-roll reaches the file's start
        {"tone.mp3", 0, 1.0},     {"tone.m4a", 0, 1.0},
        {"tone.m4a", 2.3, 3.3},   {"tone.m4a", 3.05, 3.5},
        {"tone.ogg", 2.3, 3.3},   {"tone.opus", 2.3, 3.3},
        {"tone.flac", 2.3, 3.3},  {"tone.wav", 2.3, 3.3},
        {"movie.mp4", 2.3, 3.3, true}, {"tone.mp3", 1.7, 2.9, true},
        {"ima.wav", 3.0, 4.0},    {"ima.wav", 6.0, 6.5},
        {"ms.wav", 2.0, 3.0},     {"ms.wav", 5.5, 6.5},
        {"sweep.wma", 0, 1.0},    {"sweep.wma", 3.0, 4.0},
        {"opus.mka", 0, 1.0},     {"opus.mka", 1.0, 2.0},
        {"opus.webm", 0, 1.0},    {"opus.webm", 3.0, 4.0},
        {"vorbis.mka", 0, 1.0},   {"vorbis.mka", 3.0, 4.0},
        {"vorbis.webm", 2.3, 3.3},
        {"sweep.mp2", 1.0, 2.0},  {"sweep.mp2", 3.0, 4.0},
        {"sweep.mp2", 5.5, 6.5},  {"sweep.ac3", 1.0, 2.0},
        {"sweep.ac3", 3.0, 4.0},  {"sweep.ac3", 5.5, 6.5},
        {"sweep.eac3", 3.0, 4.0}, {"opus-movie.mkv", 1.0, 2.0, true},
        {"opus-movie.mkv", 0, 1.0, true},
        {"ima.w64", 5.5, 6.5},    {"ac3.mka", 5.5, 6.5},
        // Yamaha's predictor never starts afresh: a decode begun after a
        // seek stays wrong, in every container.
        {"yamaha.wav", 3.0, 4.0}, {"yamaha.mov", 3.0, 4.0},
        {"yamaha.avi", 3.0, 4.0}, {"yamaha.mkv", 3.0, 4.0},
        {"long-yamaha.mkv", 590, 591}, {"long-yamaha.mkv", 610, 611},
        {"long-yamaha.avi", 610, 611}, {"minutes-yamaha.avi", 198.5, 199.5},
    };
    // A little past the stop: ffmpeg's own cut may end short of it.
    std::vector<Cut> cuts;
    for (const Case& c : cases)
        cuts.push_back({s_dir->path(c.file), c.start, c.stop + 0.05});
    const std::vector<Decoded> wanted = ffmpegDecode(cuts);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.start << " to " << c.stop
                                        << (c.render ? " in a render" : " exported"));
        const Decoded& want = wanted[size_t(&c - cases)];
        ASSERT_EQ(want.why, "");
        OutputPlan plan;
        plan.muxer = c.render ? "avi" : "wav";
        plan.video.enabled = c.render;
        plan.video.encoder = "mpeg4";
        plan.audio.encoder = "pcm_s16le";
        plan.audio.sampleRate = want.rate;
        plan.audio.channels = want.channels;   // no mixing
        plan.audio.bitRate = 0;
        const std::string out = s_dir->path("cut.bin");
        double seconds = 0;
        ASSERT_EQ(run({{c.file, c.start, c.stop}}, c.render ? Job::Render : Job::Wav, &plan, 0, out,
                      seconds),
                  "");
        Decoded got;
        int rate = 0;
        decodeAll(out, rate, &got);
        ASSERT_EQ(got.why, "");
        ASSERT_EQ(got.rate, want.rate);
        const size_t count = size_t(std::llround((c.stop - c.start) * want.rate));
        ASSERT_GE(got.frames(), count);
        // Where ffmpeg re-times frames by millisecond times (Matroska, ASF),
        // its cut lies up to a millisecond off the samples' own count; the
        // first sample of the file, and every other kind, to the sample.
        const std::string_view file(c.file);
        const bool milliseconds = c.start > 0
            && (file.find(".mk") != file.npos || file.find(".webm") != file.npos || file.find(".wma") != file.npos);
        const int64_t most = milliseconds ? want.rate / 1000 + 1 : 0;
        const size_t compared = count - size_t(most);
        ASSERT_GE(want.placedFrames(), compared + size_t(most));
        int64_t shift = 0;
        size_t wrong = firstDifference(got, want, compared);
        for (int64_t d = 1; d <= most && wrong < compared; ++d)
            for (int64_t sign : {1, -1})
                if (wrong < compared && firstDifference(got, want, compared, sign * d) == compared) {
                    wrong = compared;
                    shift = sign * d;
                }
        EXPECT_EQ(wrong, compared) << "sample " << wrong << ": " << got.sample(wrong, 0)
                                   << " where ffmpeg has " << want.sample(wrong, 0) << " ("
                                   << want.lead << " samples of silence first)";
        EXPECT_LE(std::llabs(shift), most);
    }
}

// A sound-only AVI lists the length of its sound as ffmpeg decodes it
// (ADPCM's last block whole), whatever its header claims (ADPCM read
// 9.89 s for 7 s, PCM 7.08), and an export of the whole listed clip is
// all that sound, sample for sample. An AVI with pictures lasts as long as its
// pictures, its ADPCM sound's header notwithstanding.
TEST_F(CutsAndLengths, SoundOnlyAvisListTheirSoundsLength)
{
    struct Case
    {
        const char* file;
        double pictures = 0;   // its pictures' length; 0: sound alone
    };
    const Case cases[] = {{"yamaha.avi"}, {"mono-yamaha.avi"}, {"ima.avi"}, {"ms.avi"}, {"pcm.avi"},
                          {"mp3.avi"},    {"ac3.avi"},         {"minutes-yamaha.avi"}, {"long-yamaha.avi", 660}};
    std::vector<Cut> wholes;
    for (const Case& c : cases)
        if (c.pictures == 0)
            wholes.push_back({s_dir->path(c.file)});
    const std::vector<Decoded> references = ffmpegDecode(wholes);
    size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = s_dir->path(c.file);
        const double listed = EngineCore::mediaDuration(path);
        if (c.pictures > 0) {
            EXPECT_NEAR(listed, c.pictures, 0.01);
            continue;
        }
        const Decoded& ffmpeg = references[next++];
        ASSERT_EQ(ffmpeg.why, "");
        const double decoded = double(ffmpeg.placedFrames()) / ffmpeg.rate;
        EXPECT_NEAR(listed, decoded, 0.005) << "ffmpeg decodes " << decoded << " s";
        OutputPlan plan;
        ASSERT_TRUE(planWavExport(ffmpeg.channels, ffmpeg.rate, 2, plan, plan.muxer));
        const double stop = std::round(listed * 100) / 100;   // as the windows keep it
        const std::string out = s_dir->path("whole.wav");
        double seconds = 0;
        ASSERT_EQ(run({{c.file, 0, stop}}, Job::Wav, &plan, 0, out, seconds), "");
        Decoded whole;
        int rate = 0;
        decodeAll(out, rate, &whole);
        ASSERT_EQ(whole.why, "");
        // A stop within half a hundredth of the end is the end.
        ASSERT_EQ(whole.frames(), ffmpeg.placedFrames());
        const size_t wrong = firstDifference(whole, ffmpeg, whole.frames());
        EXPECT_EQ(wrong, whole.frames()) << "sample " << wrong << ": " << whole.sample(wrong, 0)
                                         << " where ffmpeg has " << ffmpeg.sample(wrong, 0);
    }
}

// A file cut in two and joined again is the whole file, sample for sample:
// every cut counts the file's samples on one time line, so that nothing
// repeats or goes missing where two meet (WMA repeated 93 ms there, Opus
// and Vorbis in Matroska a few). The whole is the file's sound as ffmpeg
// places it, the silence before its first sample included, and ends where
// ffmpeg's ends: WMA's decoder gives its last samples two frames past its
// last packet's time, which its length left out.
TEST_F(CutsAndLengths, ACutFileJoinedAgainIsTheWhole)
{
    struct Case
    {
        const char* file;
        bool toItsEnd;   // its length is its sound's (the test's M4A and MP3 carry the encoder's padding)
    };
    const Case cases[] = {{"sweep.wma", true},   {"opus.webm", true}, {"opus.mka", true},
                          {"vorbis.mka", true},  {"vorbis.webm", true}, {"tone.ogg", true},
                          {"tone.mp3", false},   {"tone.m4a", false}, {"tone.aac", false}};
    std::vector<Cut> wholes;
    for (const Case& c : cases)
        wholes.push_back({s_dir->path(c.file)});
    const std::vector<Decoded> references = ffmpegDecode(wholes);
    for (const Case& c : cases) {
        const char* file = c.file;
        SCOPED_TRACE(file);
        const std::string path = s_dir->path(file);
        const Decoded& ffmpeg = references[size_t(&c - cases)];
        ASSERT_EQ(ffmpeg.why, "");
        const MediaInfo info = probeMedia(path);
        ASSERT_TRUE(info.usable);
        OutputPlan plan;
        ASSERT_TRUE(planWavExport(ffmpeg.channels, ffmpeg.rate, 2, plan, plan.muxer));
        const auto exported = [&](const std::vector<Clip>& clips, Decoded& got) {
            const std::string out = s_dir->path("joined.wav");
            double seconds = 0;
            ASSERT_EQ(run(clips, Job::Wav, &plan, 0, out, seconds), "");
            int rate = 0;
            decodeAll(out, rate, &got);
            ASSERT_EQ(got.why, "");
            ASSERT_EQ(got.rate, ffmpeg.rate);
        };
        Decoded whole, joined;
        exported({{file, 0, info.duration}}, whole);
        for (double cut : {1.0, 2.5, 3.0}) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut);
            joined = Decoded{};
            exported({{file, 0, cut}, {file, cut, info.duration}}, joined);
            ASSERT_EQ(joined.frames(), whole.frames());
            // AAC fills bands coded as noise from a generator that runs on
            // from where the decode began: the M4A's last frames are up to
            // 40 steps apart; a sample early or late is hundreds apart.
            const size_t wrong = firstDifference(joined, whole, whole.frames(), 0, 100);
            EXPECT_EQ(wrong, whole.frames()) << "sample " << wrong << " of the whole: " << joined.sample(wrong, 0)
                                             << ", " << joined.sample(wrong, 1) << " where it has "
                                             << whole.sample(wrong, 0) << ", " << whole.sample(wrong, 1);
        }
        const size_t compared = std::min(whole.frames(), ffmpeg.placedFrames());
        const size_t wrong = firstDifference(whole, ffmpeg, compared);
        EXPECT_EQ(wrong, compared) << "sample " << wrong << ": " << whole.sample(wrong, 0)
                                   << " where ffmpeg has " << ffmpeg.sample(wrong, 0) << " ("
                                   << ffmpeg.lead << " samples of silence first)";
        if (c.toItsEnd) {
            EXPECT_NEAR(double(whole.frames()), double(ffmpeg.placedFrames()), ffmpeg.rate * 0.002)
                << "the export ends elsewhere than the file's sound";
        }
    }
}

// A video's sound stays in step with its pictures at every cut, the file's
// start included: a WMV's flash and its beep play together whether it is
// rendered from 0 or from 1 s (the beep came 86 ms early from 0).
TEST_F(CutsAndLengths, AVideosSoundStaysInStepAtEveryCut)
{
    std::vector<double> gaps;
    for (double start : {0.0, 1.0}) {
        SCOPED_TRACE(testing::Message() << "from " << start);
        OutputPlan plan;
        plan.muxer = "avi";
        plan.video.encoder = "mpeg4";
        plan.audio.encoder = "pcm_s16le";
        plan.audio.sampleRate = 44100;
        plan.audio.channels = 2;
        plan.audio.bitRate = 0;
        const std::string out = s_dir->path("in-step.avi");
        double seconds = 0;
        ASSERT_EQ(run({{"flash.wmv", start, 4}}, Job::Render, &plan, 0, out, seconds), "");
        const double flash = testkit::flashTime(out), beep = testkit::soundOnset(out, 0.1);
        EXPECT_NEAR(flash, 2 - start, 0.041);   // within a picture
        EXPECT_NEAR(beep, flash, 0.01) << "the beep against its picture";
        gaps.push_back(beep - flash);
    }
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_NEAR(gaps[0], gaps[1], 0.001);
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
            const long sound = decodeAll(out, rate);
            ASSERT_GT(rate, 0);
            // MP3's own encoder delay and padding left out, to the sample for WAV.
            EXPECT_NEAR(double(sound) / rate, timeline, c.job == Job::Wav ? 1e-4 : 0.05);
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
