// soundshift's run against the recording engine: the export per format,
// row order, failures that go on and failures that stop.
#include "RunFixture.h"
#include "../convert/QtPrinters.h"

#include "audioapp/AudioRun.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

namespace {

// Declines every question by default and records any applySettings call. It treats every output as
// written and reports an input as unreadable only when it is listed in gone.
struct Host : RecordingQueueHost
{
    Host() { answer = false; }
    QString applySettings(IVideoEdit&) override
    {
        events << "applySettings";   // the audio run never takes the video settings
        // A video extension, so any use of it in the audio run would show in the output names.
        return ".avi";
    }
    bool outputWritten(const QString&) const override { return true; }
    QSet<QString> gone;   // inputs removed from disk since they were listed
    bool inputReadable(const QString& path) const override { return !gone.contains(path); }
};

class AudioRunTest : public RunFixture<Host>
{
public:
    void SetUp() override
    {
        RunFixture::SetUp();
        // Four profiles, of which only 'Voice' and 'Music' are audio-only; their indexes in the
        // full list are 1 and 2.
        engine.systemProfiles = EngineCollection({"Video A", "Voice", "Music", "Video B"},
                                                 {false, true, true, false});
    }

    // Only the Save2... calls, that is, the exports themselves.
    QStringList exports() const { return callsStartingWith(engine.calls, "Save2"); }

    AudioRun::Settings settings;
    // Declared after settings, so it is built after it; its lambda reads the member live.
    AudioRun run{&engine, &rows, &host, [this] { return settings; }};
};

// The recorded form of the closing question after a run with no failure.
const QString Closing =
    "ask:All Conversion Processes Finished! Do you want to explorer the output folder?";

} // namespace

TEST_F(AudioRunTest, EachFormatExportsTheRowsSoundWithItsArguments)
{
    struct Case
    {
        int tab;
        std::function<void(audio::SettingsTexts&)> edit;
        QStringList before;   // calls between MediaDuration and ClearTimeline
        QString exportCall;
    };
    // A named WMA profile is set by its index in the full list ('Music' is 2); an empty name sets
    // no index.
    const Case cases[] = {
        {audio::TabMp3, {}, {}, "Save2MP3(%1,44100,128)"},
        {audio::TabWav, {}, {}, "Save2WAV(%1,2,44100,2)"},
        {audio::TabWav, [](audio::SettingsTexts& t) { t.Combo3 = "1"; t.Combo5 = "1"; }, {},
         "Save2WAV(%1,1,44100,1)"},
        {audio::TabWma, [](audio::SettingsTexts& t) { t.wmaProfile = "Music"; },
         {"set ProfileIndex=2"}, "Save2WMA(%1)"},
        {audio::TabWma, [](audio::SettingsTexts& t) { t.wmaProfile = ""; }, {}, "Save2WMA(%1)"},
        {audio::TabAmr, {}, {}, "Save2AMR(%1)"},
        {audio::TabM4a, {}, {}, "Save2M4a(%1,128000,44100,2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exportCall.toStdString());
        const audio::AudioFormat* f = audio::formatForTab(c.tab);
        rows.rows.clear();
        engine.clearCalls();
        host.events.clear();
        settings = {};
        settings.tab = c.tab;
        if (c.edit)
            c.edit(settings.texts);
        // A fresh run per case, so no state carries over between formats.
        AudioRun r(&engine, &rows, &host, [this] { return settings; });
        // At 183.456 s the clip is added from 0 to 183.46, and the row shows 183 s as minutes and
        // seconds: '3 : 3'.
        addRow("song.live.wav", 183.456);
        r.ConvertCurrentItem();
        QStringList expected = {"MediaDuration(/media/in/song.live.wav)"};
        expected << c.before << "ClearTimeline()" << "AddAudioClip(/media/in/song.live.wav,0,183.46)"
                 << c.exportCall.arg(outPath(QStringLiteral("song.live") + f->extension));
        EXPECT_EQ(engine.calls, expected);
        EXPECT_EQ(rows.rows[0].duration, "3 : 3");
        EXPECT_FALSE(host.events.contains("applySettings"));
        // The single row's finish completes it, asks the closing question once and leaves the run
        // idle at index 0.
        engine.emitFinished();
        EXPECT_EQ(rows.rows[0].progress, "Completed");
        EXPECT_EQ(host.events.count(Closing), 1);
        EXPECT_EQ(r.QueueIndex(), "0");
        EXPECT_FALSE(r.isBusy());
    }
}

TEST_F(AudioRunTest, TwelveRowsExportInListOrder)
{
    settings.tab = audio::TabMp3;
    // Row lengths run from 61 to 72 s.
    for (int i = 1; i <= 12; ++i)
        addRow(QStringLiteral("t%1.wav").arg(i), 60 + i);
    run.ConvertCurrentItem();
    // Each row's export appears only after the previous row finished, so the count grows by one
    // per turn.
    for (int i = 1; i <= 12; ++i) {
        ASSERT_EQ(exports().size(), i);
        EXPECT_EQ(exports().last(),
                  QStringLiteral("Save2MP3(%1,44100,128)").arg(outPath(QStringLiteral("t%1.mp3").arg(i))));
        // Progress of 1 of 2 reads '50 %' in the current row.
        engine.emitProgress(1, 2);
        EXPECT_EQ(rows.rows[size_t(i - 1)].progress, "50 %");
        engine.emitFinished();
        EXPECT_EQ(rows.rows[size_t(i - 1)].progress, "Completed");
    }
    EXPECT_EQ(host.events.count(Closing), 1);
    EXPECT_EQ(run.QueueIndex(), "0");
}

// The settings are copied and judged at Start: a change in the window while
// the run goes on reaches the next run, never the rows of this one.
TEST_F(AudioRunTest, SettingsChangedDuringARunChangeNothingOfIt)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioRun::Settings&)> change;
        QString nextRun;   // the next Start's first export, or its refusal
    };
    const Case cases[] = {
        {"Format", [](AudioRun::Settings& s) { s.tab = audio::TabWav; },
         "Save2WAV(%1/a.wav,2,44100,2)"},
        {"BitRate", [](AudioRun::Settings& s) { s.texts.Combo2 = "320"; },
         "Save2MP3(%1/a.mp3,44100,320)"},
        {"TextNoNumber", [](AudioRun::Settings& s) { s.texts.Combo2 = "fast"; }, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = {};
        settings.tab = audio::TabMp3;
        rows.rows.clear();
        host.events.clear();
        engine.clearCalls();
        addRow("a.wav", 10);
        addRow("b.wav", 20);
        run.ConvertCurrentItem();
        // The change lands after Start and before the first row finishes.
        c.change(settings);
        engine.emitFinished();
        // Both rows exported with the settings copied at Start.
        EXPECT_EQ(exports(), QStringList({"Save2MP3(" + outPath("a.mp3") + ",44100,128)",
                                          "Save2MP3(" + outPath("b.mp3") + ",44100,128)"}));
        // No message box appears, so the third case's bad text is not judged during this run.
        EXPECT_TRUE(host.events.filter("message:").isEmpty())
            << host.events.join('|').toStdString();
        // The second finish ends the run.
        engine.emitFinished();
        ASSERT_FALSE(run.isBusy());

        engine.clearCalls();
        run.ConvertCurrentItem();
        // A next run with no export was refused, and is compared as 'refused'.
        EXPECT_EQ(exports().value(0, "refused"), c.nextRun.arg(host.folder));
        // A next run that did start is cancelled with a yes, so the following case begins idle.
        if (run.isBusy()) {
            host.answer = true;
            run.CancelConversion();
            host.answer = false;
        }
    }
}

TEST_F(AudioRunTest, AFailedExportIsReportedAndTheRunGoesOn)
{
    settings.tab = audio::TabWma;
    settings.texts.wmaProfile = "Voice";
    addRow("a.mp3", 10);
    addRow("b.mp3", 20);
    addRow("c.mp3", 30);
    run.ConvertCurrentItem();
    ASSERT_EQ(exports().size(), 1);
    // Row 2's export is refused; row 3 is exported at once.
    engine.exportResult = false;
    engine.error = "the file has no sound";
    host.onMessage = [this](const QString&) { engine.exportResult = true; };
    engine.emitFinished();
    EXPECT_TRUE(host.events.contains("message:failure to export WMA file"));
    ASSERT_EQ(exports().size(), 3);
    EXPECT_EQ(exports().last(), "Save2WMA(" + outPath("c.wma") + ")");
    EXPECT_EQ(rows.rows[0].progress, "Completed");
    EXPECT_EQ(rows.rows[1].progress, ConversionQueue::failedText());
    EXPECT_EQ(run.QueueIndex(), "com");
    // Row 3's progress lands in row 3, never in the failed row.
    engine.emitProgress(1, 4);
    EXPECT_EQ(rows.rows[2].progress, "25 %");
    EXPECT_EQ(rows.rows[1].progress, ConversionQueue::failedText());
    engine.emitFinished();
    EXPECT_EQ(rows.rows[2].progress, "Completed");
    EXPECT_EQ(rows.rows[1].progress, ConversionQueue::failedText());
    // The failed row is counted and named with why at the end, not celebrated.
    EXPECT_EQ(host.events.count(Closing), 0);
    // The closing question counts the failures, names each with its reason and offers the folder.
    EXPECT_EQ(host.events.filter("ask:").join('|'),
              "ask:1 of 3 files could not be converted:\n"
              "b.mp3: the file has no sound\n\n"
              "Do you want to open the output folder?");
    EXPECT_EQ(exports().size(), 3);   // no row was tried twice
}

TEST_F(AudioRunTest, AFailedLastExportEndsTheBatch)
{
    settings.tab = audio::TabAmr;
    addRow("a.mp3", 10);
    // Set before Start, so the only row fails with the format's failure text, then the reason, and
    // no closing question.
    engine.exportResult = false;
    engine.error = "the file has no sound";
    run.ConvertCurrentItem();
    EXPECT_EQ(host.events.filter("message:").join('|'),
              "message:failure to export arm file|message:The file could not be converted:\n"
              "the file has no sound");
    EXPECT_EQ(rows.rows[0].progress, ConversionQueue::failedText());
    EXPECT_EQ(host.events.count(Closing), 0);
    // With no row left, the index returns to 0 and the run ends.
    EXPECT_EQ(run.QueueIndex(), "0");
    EXPECT_FALSE(run.isBusy());
}

TEST_F(AudioRunTest, AudioFormatFailStopsOnTheRowUntilCancelled)
{
    settings.tab = audio::TabMp3;
    addRow("a.mp3", 10);
    addRow("b.mp3", 20);
    addRow("c.mp3", 30);
    run.ConvertCurrentItem();
    // The next row's clip add will fail; that failure halts the run on row 2 instead of moving on.
    engine.addAudioResult = false;
    engine.emitFinished();
    EXPECT_EQ(host.events.filter("message:").join('|'), "message:audio format fail");
    EXPECT_EQ(rows.rows[0].progress, "Completed");
    // Row 2 stays at '0%' and the run stays busy at index 2.
    EXPECT_EQ(rows.rows[1].progress, "0%");
    EXPECT_EQ(exports().size(), 1);
    EXPECT_TRUE(run.isBusy());
    EXPECT_EQ(run.QueueIndex(), "2");
    // A stray finished event does not restart the row.
    engine.emitFinished();
    EXPECT_EQ(exports().size(), 1);

    host.answer = true;   // "Are you sure to Cancel conversion process?"
    // A confirmed cancel resets the index and keeps row 1's completed state.
    run.CancelConversion();
    EXPECT_EQ(run.QueueIndex(), "0");
    EXPECT_FALSE(run.isBusy());
    EXPECT_EQ(rows.rows[0].progress, "Completed");

    engine.addAudioResult = true;
    engine.clearCalls();
    run.ConvertCurrentItem();
    // With the add working again, a new Start begins from the first row.
    EXPECT_EQ(exports(), QStringList({"Save2MP3(" + outPath("a.mp3") + ",44100,128)"}));
}

TEST_F(AudioRunTest, ASavedRangeThatIsNoNumberStopsWithAudioFormatFail)
{
    settings.tab = audio::TabWav;
    // A saved start of 'abc' is no number, so no clip is added and the run halts as it does after
    // a failed add.
    addRow("a.wav", 10, "/media/in/a.wav*/*abc*/*5");
    run.ConvertCurrentItem();
    EXPECT_EQ(engine.count("AddAudioClip"), 0);
    EXPECT_EQ(host.events.filter("message:").join('|'), "message:audio format fail");
    EXPECT_TRUE(run.isBusy());
}

TEST_F(AudioRunTest, RangesMobileFlagsAndFilesWithoutLength)
{
    settings.tab = audio::TabAmr;
    // A saved range of 12.5 to 40; the row's duration then shows 40 s.
    addRow("x.amr", 10, "/media/in/x.amr*/*12.5*/*40");
    addRow("y.3gp", 10);
    addRow("Z.AMR", 10);
    addRow("broken.mp3", 0);     // no length: skipped with a note, the run goes on
    // Length 0 but a saved range: 'Not selected' starts at 0 and the saved 7 ends it, so the row
    // still exports.
    addRow("w.wav", 0, "/media/in/w.wav*/*Not selected*/*7");
    run.ConvertCurrentItem();
    const QStringList firstRow = engine.calls.mid(0, 5);
    // Lowercase .amr and .3gp inputs turn on the mobile input mode before the timeline is cleared.
    EXPECT_EQ(firstRow, QStringList({"MediaDuration(/media/in/x.amr)", "set MobileInputMode=1",
                                     "set MobileInputOption=0", "ClearTimeline()",
                                     "AddAudioClip(/media/in/x.amr,12.5,40)"}));
    EXPECT_EQ(rows.rows[0].duration, "0 : 40");
    engine.clearCalls();
    engine.emitFinished();
    EXPECT_EQ(engine.count("set MobileInputMode=1"), 1);   // y.3gp
    engine.clearCalls();
    engine.emitFinished();
    EXPECT_EQ(engine.count("set MobileInputMode"), 0);     // Z.AMR: the case counts
    engine.clearCalls();
    engine.emitFinished();
    // broken.mp3 is skipped; w.wav runs to its saved end.
    EXPECT_EQ(rows.rows[3].progress, ConversionQueue::skippedText());
    EXPECT_TRUE(engine.calls.contains("AddAudioClip(/media/in/w.wav,0,7)"));
    // Since the last clear, only w.wav has exported.
    EXPECT_EQ(exports().size(), 1);
    engine.emitFinished();
    EXPECT_EQ(host.events.count(Closing), 0);
    // A skipped row counts as not converted, so a summary replaces the closing question.
    EXPECT_TRUE(host.events.contains("ask:1 of 5 files could not be converted:\nbroken.mp3: "
                                     + ConversionQueue::noLengthReason()
                                     + "\n\nDo you want to open the output folder?"));
}

TEST_F(AudioRunTest, ATrimmedFileGoneSinceAddingFailsItsRowAndTheRestExports)
{
    settings.tab = audio::TabMp3;
    addRow("a.mp3", 10);
    // The saved range would let the row run without a length, but the file cannot be read any
    // more.
    addRow("gone.wav", 0, "/media/in/gone.wav*/*1*/*5");
    addRow("c.mp3", 10);
    host.gone = {"/media/in/gone.wav"};
    run.ConvertCurrentItem();
    // Two finishes: row 1's, then row 3's, since row 2 failed without exporting.
    engine.emitFinished();
    engine.emitFinished();
    EXPECT_FALSE(run.isBusy());
    EXPECT_EQ(rows.rows[0].progress, "Completed");
    EXPECT_EQ(rows.rows[1].progress, ConversionQueue::failedText());
    EXPECT_EQ(rows.rows[2].progress, "Completed");
    EXPECT_EQ(engine.count("AddAudioClip(/media/in/gone.wav"), 0);
    EXPECT_EQ(exports().size(), 2);
    const QStringList boxes = host.events.filter(QRegularExpression("^(ask|message):"));
    // There is one box in all: the gone file is reported in the summary, not on its own.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("1 of 3 files could not be converted:")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("gone.wav: the file is gone or cannot be read"));
}

TEST_F(AudioRunTest, BadSettingsAreReportedAtStartAndNothingRuns)
{
    settings.tab = audio::TabMp3;
    // A bit rate with no number is refused at Start, and the refusal quotes the text.
    settings.texts.Combo2 = "fast";
    addRow("a.mp3", 10);
    run.ConvertCurrentItem();
    ASSERT_EQ(host.events.filter("message:").size(), 1);
    EXPECT_TRUE(host.events.filter("message:").first().contains("\"fast\""));
    // The refusal comes before any engine call.
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_FALSE(run.isBusy());
    EXPECT_EQ(run.QueueIndex(), "0");

    // An empty list still says so first.
    rows.rows.clear();
    host.events.clear();
    // The list is checked before the settings, so the still-bad text gives no second message.
    run.ConvertCurrentItem();
    EXPECT_EQ(host.events, QStringList({"message:Please Add Files First"}));
}

TEST_F(AudioRunTest, ATextFileSkippedIsNoFinishedRun)
{
    settings.tab = audio::TabMp3;
    addRow("a.mp3", 10);
    // Length 0 with no range, the same as an unreadable file.
    addRow("readme.txt", 0);
    run.ConvertCurrentItem();
    engine.emitFinished();
    EXPECT_EQ(rows.rows[1].progress, ConversionQueue::skippedText());
    EXPECT_EQ(host.events.count(Closing), 0);
    EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")),
              QStringList{"ask:1 of 2 files could not be converted:\nreadme.txt: "
                          + ConversionQueue::noLengthReason()
                          + "\n\nDo you want to open the output folder?"});
}

TEST_F(AudioRunTest, ValuesTheExportCannotTakeAreRefusedAtStartByTheEngine)
{
    // The engine judges each argument the tab makes; the first it refuses is named.
    engine.fits = [](const QString& name, const QVariant& value, QString& takes) {
        if (name == "Mp3SampleRate") {
            takes = "8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000";
            // Only 44100 and 22050 fit, whatever the listed text says.
            return value.toInt() == 44100 || value.toInt() == 22050;
        }
        if (name == "WavChannels") {
            takes = "1 to 8";
            return value.toInt() >= 1 && value.toInt() <= 8;
        }
        return true;
    };
    struct Case
    {
        const char* name;
        int tab;
        std::function<void(audio::SettingsTexts&)> edit;
        QString refusal;   // empty: the run starts
    };
    // A refusal names the format, the setting's label, the rejected text and what the engine
    // takes.
    const Case cases[] = {
        {"Mp3RateOutside", audio::TabMp3, [](audio::SettingsTexts& t) { t.Combo1 = "12345"; },
         "The MP3 setting Sampling Rate cannot be \"12345\": it takes 8000, 11025, 12000, "
         "16000, 22050, 24000, 32000, 44100 or 48000."},
        {"WavChannelsOutside", audio::TabWav, [](audio::SettingsTexts& t) { t.Combo3 = "9"; },
         "The WAV setting Channels cannot be \"9\": it takes 1 to 8."},
        {"Mp3Fits", audio::TabMp3, [](audio::SettingsTexts& t) { t.Combo1 = "22050"; }, ""},
    };
    // One row serves every case, and each Start begins from it.
    addRow("a.mp3", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = {};
        settings.tab = c.tab;
        c.edit(settings.texts);
        host.events.clear();
        engine.clearCalls();
        run.ConvertCurrentItem();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(exports().size(), 1);
            // A queued yes answers the cancel confirmation, so the run goes idle.
            host.answers = {true};
            run.CancelConversion();
            EXPECT_FALSE(run.isBusy());
        } else {
            EXPECT_EQ(host.events, QStringList{"message:" + c.refusal});
            EXPECT_TRUE(exports().isEmpty());
            EXPECT_FALSE(run.isBusy());
        }
    }
    // Cleared so the hook no longer judges values.
    engine.fits = nullptr;
}

TEST_F(AudioRunTest, OutputsNeverTakeAnInputAnEarlierOutputOrAnExistingFile)
{
    settings.tab = audio::TabWav;
    // An input lying in the output folder under the output's own name.
    const QString inside = host.folder + "/a.wav";
    // The length is set by path, since this input lies outside the usual input folder.
    engine.durations[inside] = 5;
    rows.rows.push_back({inside, "a.wav"});
    addRow("a.mp3", 5);          // same base name: a second "a.wav"
    addRow("noext", 5);          // no extension: the whole name
    // An empty file already at noext.wav forces a new name.
    QFile existing(outPath("noext.wav"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    run.ConvertCurrentItem();
    engine.emitFinished();
    engine.emitFinished();
    // The first a.wav would take its own input's name, so it becomes 'a (2)'. The second becomes
    // 'a (3)', and noext becomes 'noext (2)' to get past the existing file.
    EXPECT_EQ(exports(), QStringList({"Save2WAV(" + outPath("a (2).wav") + ",2,44100,2)",
                                      "Save2WAV(" + outPath("a (3).wav") + ",2,44100,2)",
                                      "Save2WAV(" + outPath("noext (2).wav") + ",2,44100,2)"}));
    // The closing box names the input of each file written under a new name.
    engine.emitFinished();
    // The closing question lists each renamed file, input then new name, before its usual text
    // without the 'ask:' prefix.
    EXPECT_EQ(host.events.filter(QRegularExpression("^(ask|message):")),
              QStringList{"ask:Their names were taken, so these files were written under new "
                          "names:\na.wav as a (2).wav\na.mp3 as a (3).wav\nnoext as noext (2).wav"
                          "\n\n" + Closing.mid(4)});
}
