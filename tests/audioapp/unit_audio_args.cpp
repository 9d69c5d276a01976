// Start word to input mode, the audio format table and the export
// arguments made from the settings texts.
#include "audioapp/AudioFormats.h"
#include "audioapp/InputMode.h"

#include <gtest/gtest.h>

using namespace audio;

TEST(InputModeTest, OnlyTheExactWordVideoSelectsVideoToAudio)
{
    // Only the exact text 'Video' chooses video-to-audio; differences in case, surrounding blanks
    // or extra words all fall back to audio mode.
    const struct { const char* word; qint32 mode; } cases[] = {
        {"Video", InputModeVideo}, {"Audio", InputModeAudio}, {"video", InputModeAudio},
        {"VIDEO", InputModeAudio}, {"Video ", InputModeAudio}, {"Video Audio", InputModeAudio},
        {"MRG", InputModeAudio},   {"Conv", InputModeAudio},  {" Video", InputModeAudio},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputModeFor(QString::fromLatin1(c.word)), c.mode) << c.word;
}

TEST(InputModeTest, FiltersStartOnTheirAllFormatsPairAndEndWithEveryFile)
{
    const QList<FileFilter> video = VideoFilters();
    const QList<FileFilter> sound = AudioFilters();
    // ASSERT so the at(9), first and last reads below stay in range.
    ASSERT_EQ(video.size(), 15);
    ASSERT_EQ(sound.size(), 8);
    EXPECT_EQ(video.first().label, "All Video Formats");
    EXPECT_EQ(video.first().patterns,
              "*.mov; *.dat; *.ra; *.mp4; *.flv; *.3gp; *.mpg; *.avi; *.wmv; *.asf; *.jpg; *.bmp; "
              "*.gif; *.rm; *.rmvb;*.vob");
    // Index 9 pins the VOB entry with a lowercase label and an uppercase pattern, as the texts
    // stand.
    EXPECT_EQ(video.at(9).label, "VOB Files (*.vob)");
    EXPECT_EQ(video.at(9).patterns, "*.VOB");
    EXPECT_EQ(sound.first().label, "All Audio Formats");
    EXPECT_EQ(sound.first().patterns, "*.wav; *.mp3; *.wma; *.m4a; *.amr; *.ra; *.rm");
    // The video list's last label is pinned as it stands.
    EXPECT_EQ(video.last().label, "All File (*.*)");
    EXPECT_EQ(sound.last().patterns, "*.*");
    EXPECT_EQ(VideoModeCaption(), "Video to Audio");
    EXPECT_EQ(AudioModeCaption(), "Audio to Audio");
}

TEST(AudioFormatTableTest, TabsExtensionsAndFailureTexts)
{
    // MP3 and WAV share one failure text, and AMR and M4A share another.
    const struct { int tab; const char* ext; const char* failure; } table[] = {
        {TabMp3, ".mp3", "failure to export wave file"},
        {TabWav, ".wav", "failure to export wave file"},
        {TabWma, ".wma", "failure to export WMA file"},
        {TabAmr, ".amr", "failure to export arm file"},
        {TabM4a, ".m4a", "failure to export arm file"},
    };
    for (const auto& row : table) {
        // ASSERT_NE stops the row before a null format is dereferenced.
        const AudioFormat* f = formatForTab(row.tab);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->extension, row.ext);
        EXPECT_STREQ(f->failureText, row.failure);
    }
    // Tabs outside the table give null rather than a default format.
    EXPECT_EQ(formatForTab(10), nullptr);
    EXPECT_EQ(formatForTab(16), nullptr);
}

namespace {
// One export's arguments, written like the call.
QString call(const ExportArgs& a)
{
    // Each tab prints only the fields its export takes, so stray values in other fields cannot
    // change the string.
    switch (a.tab) {
    case TabMp3: return QStringLiteral("MP3(%1,%2)").arg(a.sampleRate).arg(a.bitRate);
    case TabWav:
        return QStringLiteral("WAV(%1,%2,%3)").arg(a.channels).arg(a.sampleRate).arg(a.bytesPerSample);
    case TabWma: return QStringLiteral("WMA(%1)").arg(a.wmaProfile);
    case TabAmr: return QStringLiteral("AMR()");
    // The M4A fields are printed as kept, which the 'm4a texts unchanged' case shows with 96000.0.
    case TabM4a: return QStringLiteral("M4A(%1,%2,%3)").arg(a.m4aBitRate, a.m4aSampleRate, a.m4aChannels);
    }
    return QString();
}
} // namespace

TEST(ExportArgsTest, ArgumentsFromTheSettingsTexts)
{
    struct Case
    {
        const char* name;
        int tab;
        std::function<void(SettingsTexts&)> edit;
        QString expected;   // empty: refused at Start
    };
    // The defaults are MP3 at 44100 Hz and 128, WAV with 2 channels at 44100 and 2 bytes per
    // sample, and M4A at 128000 and 44100 with 2 channels. Bit rates round half to even, so 128.5
    // gives 128 and 129.5 gives 130. A number may lead the text ('22050 Hz') but not follow it. A
    // comma is no decimal point, and AMR ignores every text.
    const Case cases[] = {
        {"mp3 defaults", TabMp3, [](SettingsTexts&) {}, "MP3(44100,128)"},
        {"mp3 typed 48000", TabMp3, [](SettingsTexts& t) { t.Combo1 = "48000"; }, "MP3(48000,128)"},
        {"mp3 blanks", TabMp3, [](SettingsTexts& t) { t.Combo2 = " 192 "; }, "MP3(44100,192)"},
        {"mp3 half to even down", TabMp3, [](SettingsTexts& t) { t.Combo2 = "128.5"; }, "MP3(44100,128)"},
        {"mp3 half to even up", TabMp3, [](SettingsTexts& t) { t.Combo2 = "129.5"; }, "MP3(44100,130)"},
        {"mp3 rate no number", TabMp3, [](SettingsTexts& t) { t.Combo1 = "44k"; }, ""},
        {"mp3 bit rate empty", TabMp3, [](SettingsTexts& t) { t.Combo2 = ""; }, ""},
        {"mp3 bit rate beyond 16 bits", TabMp3, [](SettingsTexts& t) { t.Combo2 = "40000"; }, ""},
        {"mp3 zero", TabMp3, [](SettingsTexts& t) { t.Combo1 = "0"; }, ""},
        {"mp3 comma decimal", TabMp3, [](SettingsTexts& t) { t.Combo2 = "128,0"; }, ""},
        {"wav defaults", TabWav, [](SettingsTexts&) {}, "WAV(2,44100,2)"},
        {"wav mono 8 bit", TabWav, [](SettingsTexts& t) { t.Combo3 = "1"; t.Combo5 = "1"; },
         "WAV(1,44100,1)"},
        {"wav 8 kHz", TabWav, [](SettingsTexts& t) { t.Combo4 = "8000"; }, "WAV(2,8000,2)"},
        {"wav leading number", TabWav, [](SettingsTexts& t) { t.Combo4 = "22050 Hz"; }, "WAV(2,22050,2)"},
        {"wav no leading number", TabWav, [](SettingsTexts& t) { t.Combo4 = "Hz 22050"; }, ""},
        {"wav rate beyond 32 bits", TabWav, [](SettingsTexts& t) { t.Combo4 = "9e12"; }, ""},
        {"wma", TabWma, [](SettingsTexts& t) { t.wmaProfile = "Voice"; }, "WMA(Voice)"},
        {"amr", TabAmr, [](SettingsTexts& t) { t.Combo1 = "junk"; }, "AMR()"},
        {"m4a defaults", TabM4a, [](SettingsTexts&) {}, "M4A(128000,44100,2)"},
        {"m4a texts unchanged", TabM4a, [](SettingsTexts& t) { t.Combo7 = "96000.0"; },
         "M4A(96000.0,44100,2)"},
        {"m4a channels no number", TabM4a, [](SettingsTexts& t) { t.Combo8 = "stereo"; }, ""},
        {"m4a rate empty", TabM4a, [](SettingsTexts& t) { t.Combo6 = ""; }, ""},
        {"no audio tab", 3, [](SettingsTexts&) {}, ""},
    };
    // Each case starts from default texts, so only its own edit differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsTexts texts;
        c.edit(texts);
        ExportArgs args;
        QString why;
        const bool ok = exportArgs(c.tab, texts, args, why);
        // An empty expectation means a refusal, which must also fill in a reason.
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(why.isEmpty());
        } else {
            // ASSERT shows the refusal reason when a case expected to pass is refused.
            ASSERT_TRUE(ok) << why.toStdString();
            EXPECT_EQ(call(args), c.expected);
        }
    }
}

TEST(ExportArgsTest, RefusalNamesTheSettingAndItsText)
{
    SettingsTexts texts;
    texts.Combo1 = "abc";
    ExportArgs args;
    QString why;
    ASSERT_FALSE(exportArgs(TabMp3, texts, args, why));
    // The reason names the setting's label and quotes the rejected text.
    EXPECT_TRUE(why.contains("Sampling Rate"));
    EXPECT_TRUE(why.contains("\"abc\""));
}

TEST(ExportArgsTest, LeadingNumber)
{
    // Leading blanks and a sign are accepted, and the number ends at the first character that
    // cannot extend it, so '1e' reads 1 and '1.5x' reads 1.5. Text with no leading number, a lone
    // '.' included, gives 0.
    const struct { const char* text; double value; } cases[] = {
        {"44100", 44100}, {"  8000", 8000}, {"22050 Hz", 22050}, {"1.5x", 1.5}, {"-2", -2},
        {"abc", 0}, {"", 0}, {".", 0}, {"1e3", 1000}, {"1e", 1}, {"+7", 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}
