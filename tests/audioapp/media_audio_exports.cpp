// soundshift's run with the real engine: every export end to end, trims,
// hostile inputs that fail their own row only, and cancelling.
#include "testkit/EngineWait.h"
#include "testkit/MediaFixtures.h"
#include "../convert/QtPrinters.h"
#include "../support/RecordingQueue.h"

#include "audioapp/AudioRun.h"
#include "engine/adapter/VideoEdit.h"

#include <QDir>
#include <cmath>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Records like the quiet host but answers questions by a rule; the run's settings step is not used
// here, so it returns nothing.
struct Host : QuietQueueHost
{
    bool answer = true;
    QString applySettings(IVideoEdit&) override { return QString(); }
    // Yes only to "Are you sure ..." questions.
    bool ask(const QString& text, Icon icon, bool yesNo) override
    {
        QuietQueueHost::ask(text, icon, yesNo);
        // Cancel confirmations get yes, while the closing question about the output folder gets
        // no, so no folder opens during a test.
        return answer && text.startsWith("Are you sure");
    }
};

class AudioExportTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        host.folder = QString::fromStdString(dir.path("out"));
        QDir().mkpath(host.folder);
    }

    QString clip(const std::string& name, const testkit::ClipOptions& o)
    {
        const std::string path = dir.path(name);
        std::string why;
        EXPECT_TRUE(testkit::makeClip(path, o, &why)) << why;
        return QString::fromStdString(path);
    }
    void addRow(const QString& path, const QString& tag = QString())
    {
        rows.rows.push_back({tag.isEmpty() ? path : tag, QFileInfo(path).fileName()});
    }
    ::testing::AssertionResult runAll(AudioRun& run)
    {
        run.ConvertCurrentItem();
        // Waits until the host saw the closing step or the run went idle; returning an
        // AssertionResult lets the caller's ASSERT report a timeout.
        return testkit::runUntil([&] { return host.finished || !run.isBusy(); }, "the export's end");
    }
    std::string out(const QString& name) const { return (host.folder + "/" + name).toStdString(); }

    testkit::TempDir dir;
    VideoEdit engine;
    RecordingRows rows;
    Host host;
    AudioRun::Settings settings;
};

// A WAV file of unsigned 8-bit mono samples: a 440 Hz tone.
std::string eightBitMonoWav(int rate, double seconds)
{
    // Truncates: 8000 Hz for 2.0 s gives 16000 one-byte samples.
    const uint32_t samples = uint32_t(rate * seconds);
    std::string data;
    for (uint32_t i = 0; i < samples; ++i)
        data += char(uint8_t(128 + 100 * std::sin(2 * M_PI * 440 * i / rate)));
    // Little-endian byte order, as the RIFF header needs.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size is the 36 header bytes after it plus the data. The fmt chunk says PCM (1), one
    // channel, the rate, a byte rate equal to the rate, block align 1 and 8 bits. For 8000 Hz and
    // 16000 samples, the RIFF size is 16036.
    return "RIFF" + u32(36 + samples) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(uint32_t(rate))
           + u32(uint32_t(rate)) + u16(1) + u16(8) + "data" + u32(samples) + data;
}

} // namespace

TEST_F(AudioExportTest, EveryFormatFromAudioAndVideoInputsWithATrim)
{
    testkit::ClipOptions sound;
    sound.video = false;
    sound.seconds = 3;
    const QString mp3 = clip("song.mp3", sound);
    testkit::ClipOptions video;
    video.seconds = 3;
    const QString mp4 = clip("movie.mp4", video);

    // Expected codec and sample rate per tab; AMR is checked at 8000 Hz, the others at 44100.
    const struct { int tab; const char* ext; const char* codec; int rate; } formats[] = {
        {audio::TabMp3, ".mp3", "mp3", 44100},
        {audio::TabWav, ".wav", "pcm_s16le", 44100},
        {audio::TabWma, ".wma", "wmav2", 44100},
        {audio::TabAmr, ".amr", "amr_nb", 8000},
        {audio::TabM4a, ".m4a", "aac", 44100},
    };
    // The window's WMA start entry: the second audio-only profile.
    QString wmaProfile;
    int seen = 0;
    const EngineCollection profiles = engine.SystemProfiles();
    // Each of the first two audio-only profiles overwrites the name, so it ends on the second;
    // later ones only raise the count.
    for (int i = 0; i < profiles.Count(); ++i)
        if (profiles.IsAudioOnly(i) && ++seen <= 2)
            wmaProfile = profiles.Name(i);
    ASSERT_FALSE(wmaProfile.isEmpty());

    for (const auto& f : formats) {
        SCOPED_TRACE(f.ext);
        rows.rows.clear();
        host.finished = false;
        host.messages.clear();
        // The folder is emptied for each format so the two-file count below sees only this
        // format's outputs.
        QDir(host.folder).removeRecursively();
        QDir().mkpath(host.folder);
        settings = {};
        settings.tab = f.tab;
        settings.texts.wmaProfile = wmaProfile;
        // The lambda reads the fixture's settings whenever the run asks, so the edits above reach
        // it.
        AudioRun run(&engine, &rows, &host, [this] { return settings; });
        addRow(mp3);
        addRow(mp4, mp4 + "*/*0.5*/*2");
        ASSERT_TRUE(runAll(run));
        EXPECT_EQ(rows.rows[0].progress, "Completed");
        EXPECT_EQ(rows.rows[1].progress, "Completed");
        const testkit::MediaFacts a = testkit::inspectMedia(out(QStringLiteral("song") + f.ext));
        const testkit::MediaFacts b = testkit::inspectMedia(out(QStringLiteral("movie") + f.ext));
        ASSERT_TRUE(a.opened && b.opened);
        EXPECT_FALSE(a.hasVideo || b.hasVideo);
        EXPECT_EQ(a.audioCodec, f.codec);
        EXPECT_EQ(a.sampleRate, f.rate);
        EXPECT_NEAR(a.audioDuration, 3.0, 0.15);
        EXPECT_NEAR(b.audioDuration, 1.5, 0.15);   // the trim 0.5 to 2
        // Sound between 0.5 and 1.5 s must be louder than 0.05, so a silent export fails here.
        EXPECT_GT(testkit::soundLevel(out(QStringLiteral("song") + f.ext), 0.5, 1.5), 0.05);
        // Nothing else was left in the folder (no partial or temporary files).
        EXPECT_EQ(QDir(host.folder).entryList(QDir::Files).size(), 2);
    }
}

TEST_F(AudioExportTest, HostileInputsFailTheirOwnRowAndTheBatchGoesOn)
{
    const QString lowWav = QString::fromStdString(dir.path("low.wav"));
    // A hand-built 8-bit mono WAV at 8000 Hz lasting 2 s.
    ASSERT_TRUE(testkit::writeBytes(lowWav.toStdString(), eightBitMonoWav(8000, 2.0)));
    testkit::ClipOptions wide;
    wide.video = false;
    wide.sampleRate = 96000;
    // 96 kHz with six channels; below, the mp3 is expected as two channels at 44100 Hz.
    wide.channels = 6;
    const QString wideWav = clip("wide.wav", wide);
    testkit::ClipOptions silent;
    silent.audio = false;
    const QString silentVideo = clip("silent.mp4", silent);
    const QString text = QString::fromStdString(dir.path("notes.mp3"));
    // 4096 'x' bytes under an .mp3 name.
    ASSERT_TRUE(testkit::writeBytes(text.toStdString(), std::string(4096, 'x')));
    testkit::ClipOptions good;
    good.video = false;
    good.seconds = 4;
    const QString full = clip("full.mp3", good);
    const QString cut = QString::fromStdString(dir.path("cut.mp3"));
    // The first half of a valid 4 s mp3, which is still expected to convert.
    ASSERT_TRUE(testkit::truncateCopy(full.toStdString(), cut.toStdString(),
                                      testkit::fileSize(full.toStdString()) / 2));
    const QString empty = QString::fromStdString(dir.path("empty.wav"));
    ASSERT_TRUE(testkit::writeBytes(empty.toStdString(), ""));

    settings.tab = audio::TabMp3;
    AudioRun run(&engine, &rows, &host, [this] { return settings; });
    // Row order matches the expected table below, index for index.
    for (const QString& p : {lowWav, wideWav, silentVideo, text, cut, empty, full})
        addRow(p);
    ASSERT_TRUE(runAll(run));
    EXPECT_TRUE(host.finished);
    const struct { const char* name; bool converts; } expected[] = {
        {"low", true}, {"wide", true}, {"silent", false}, {"notes", false},
        {"cut", true}, {"empty", false}, {"full", true},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const QString progress = rows.rows[i].progress;
        // Each output is looked up by the input's base name plus .mp3.
        const bool written = QFileInfo::exists(QString::fromStdString(out(QString::fromLatin1(expected[i].name) + ".mp3")));
        if (expected[i].converts) {
            EXPECT_EQ(progress, "Completed");
            EXPECT_TRUE(written);
        } else {
            EXPECT_NE(progress, "Completed");
            EXPECT_FALSE(progress.endsWith("%"));   // a note, not a stuck percentage
            EXPECT_FALSE(written);
        }
    }
    const testkit::MediaFacts wideOut = testkit::inspectMedia(out("wide.mp3"));
    EXPECT_EQ(wideOut.channels, 2);
    EXPECT_EQ(wideOut.sampleRate, 44100);
    // The video without sound reads "Failed", and the closing text says why.
    EXPECT_EQ(rows.rows[2].progress, "Failed");
    const QString reason = QFileInfo(silentVideo).fileName() + ": the file has no sound";
    // Exactly one message line carries the file name with its reason.
    EXPECT_EQ(host.messages.filter(reason).size(), 1) << host.messages.join('\n').toStdString();
}

TEST_F(AudioExportTest, CancelLeavesNoPartialFile)
{
    testkit::ClipOptions longer;
    longer.video = false;
    longer.seconds = 60;
    const QString path = clip("long.wav", longer);
    settings.tab = audio::TabM4a;
    AudioRun run(&engine, &rows, &host, [this] { return settings; });
    addRow(path);
    // Cancel follows Start at once, while the engine is still rendering.
    run.ConvertCurrentItem();
    ASSERT_TRUE(run.isRendering());
    run.CancelConversion();
    EXPECT_FALSE(run.isBusy());
    testkit::deliverPosted();   // the cancel joined the job: all it sent is here
    // Hidden files are listed too, so a hidden partial output would also fail the check.
    EXPECT_TRUE(QDir(host.folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // After a cancel the queue index reads 0, its idle value.
    EXPECT_EQ(run.QueueIndex(), "0");
}
