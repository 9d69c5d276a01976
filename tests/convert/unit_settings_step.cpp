// The settings step: per tab, the exact engine calls in order.
#include "SettingsFixtures.h"
#include "FakeVideoEdit.h"
#include "QtPrinters.h"

#include "convert/SettingsStep.h"

#include <gtest/gtest.h>
#include <functional>
#include <QLocale>

namespace {

// Program folder handed to every applySettings and wmv9ProfilePath call; the WMV9 rows expect
// profile files under Prog + "/Profiles/".
const QString Prog = QStringLiteral("/opt/prog");
// A tab without size boxes puts the source's size back.
const QStringList Unsized{"set OutputWidth=0", "set OutputHeight=0"};

// One row of the table test. setUp edits a fresh MapSettings::defaults(), calls is the exact
// ordered list the fake engine must record, and extension is the expected return value, with a
// null QString meaning no tab was handled.
struct Case
{
    const char* name;
    std::function<void(MapSettings&)> setUp;
    QStringList calls;
    QString extension;
};

// Sets both the index and the text of one list, because the step reads the index for some lists
// and the text for others. For example, the AVI video compressor is matched by its text: "Gone
// Codec" at index 0 sends no VideoCompressorIndex.
void select(MapSettings& s, const char* list, int index, const char* text)
{
    s.indexes[QString::fromLatin1(list)] = index;
    s.texts[QString::fromLatin1(list)] = QString::fromLatin1(text);
}

// Each call builds a new fake engine with fixed collections, so names in the cases resolve to
// known positions. For example, "Video Low" sits at position 2 of systemProfiles, so a cboWMV text
// of "Video Low" expects ProfileIndex=2 whatever the combo index is.
std::unique_ptr<FakeVideoEdit> engine()
{
    auto e = std::make_unique<FakeVideoEdit>();
    e->videoCompressors = EngineCollection({"Motion JPEG", "MPEG-4 Visual", "H.264"});
    e->audioCompressors = EngineCollection({"PCM", "MP3"});
    e->systemProfiles = EngineCollection({"Video High", "Audio Only", "Video Low"},
                                         {false, true, false});
    return e;
}

// Rows that never set s.tab use the tab from the defaults. The WMV rows rely on that and expect
// OutputFormat=9 with ".wmv".
std::vector<Case> cases()
{
    return {
        {"AviLooksUpBothCompressors",
         [](MapSettings& s) {
             // On tab 0 the format goes first, then the video and audio compressor positions found
             // by text ("H.264" is 2 and "MP3" is 1 in the engine lists), and then the size reset.
             s.tab = 0;
             select(s, "cboVideoCompressor", 2, "H.264");
             select(s, "cboAudioCompressor", 1, "MP3");
         },
         QStringList{"set OutputFormat=8", "set VideoCompressorIndex=2", "set AudioCompressorIndex=1"} + Unsized,
         ".avi"},
        {"AviLookupMinusOneSendsNothing",
         [](MapSettings& s) {
             // A text missing from the engine's list sends nothing for that compressor, but the
             // audio one still goes, and so do the format and the size reset.
             s.tab = 0;
             select(s, "cboVideoCompressor", 0, "Gone Codec");
             select(s, "cboAudioCompressor", 0, "PCM");
         },
         QStringList{"set OutputFormat=8", "set AudioCompressorIndex=0"} + Unsized,
         ".avi"},
        {"VcdPalDefaults", [](MapSettings& s) { s.tab = 1; },
         QStringList{"set MpegScale16x9=0", "set OutputFormat=0"} + Unsized, ".mpg"},
        {"DvdNtscSendsScaleAndCodeOnly",
         [](MapSettings& s) {
             // On the MPEG tab the 16:9 flag comes before OutputFormat. DVD NTSC sends only those
             // two plus the size reset: no frame rate, audio or bit rates.
             s.tab = 1;
             select(s, "cboMpegType", 5, "DVD NTSC");
             s.ticked.insert("chkmpeg169");
         },
         QStringList{"set MpegScale16x9=1", "set OutputFormat=5"} + Unsized, ".mpg"},
        {"Mpeg1FrameRateFirst",
         [](MapSettings& s) {
             // MPEG1 sends the frame rate from the list text before the sample rate, and the rest
             // from defaults. It sends real sizes (320x240), not the size reset.
             s.tab = 1;
             select(s, "cboMpegType", 6, "MPEG1");
             select(s, "cboMpegFrameRate", 3, "29.97");
         },
         {"set MpegScale16x9=0", "set OutputFormat=6", "set MpegFrameRate=29.97",
          "set MpegAudioSampleRate=44100", "set MpegAudioBitRate=224000",
          "set MpegAudioChannels=2", "set MpegVideoBitRate=4600000", "set OutputWidth=320",
          "set OutputHeight=240"},
         ".mpg"},
        {"Mpeg2SampleRateFirst",
         [](MapSettings& s) {
             // MPEG2 swaps the order: sample rate first, then the default frame rate 23.976.
             s.tab = 1;
             select(s, "cboMpegType", 7, "MPEG2");
         },
         {"set MpegScale16x9=0", "set OutputFormat=7", "set MpegAudioSampleRate=44100",
          "set MpegFrameRate=23.976", "set MpegAudioBitRate=224000", "set MpegAudioChannels=2",
          "set MpegVideoBitRate=4600000", "set OutputWidth=320", "set OutputHeight=240"},
         ".mpg"},
        {"WmvSystemProfileLookup",
         [](MapSettings& s) { select(s, "cboWMV", 1, "Video Low"); },
         QStringList{"set OutputFormat=9", "set ProfileIndex=2"} + Unsized, ".wmv"},
        {"WmvUnknownProfileSendsNoIndex",
         [](MapSettings& s) { select(s, "cboWMV", 0, "Vanished"); },
         QStringList{"set OutputFormat=9"} + Unsized, ".wmv"},
        {"Wmv9ProfileFileKeepsTwoSpaces",
         [](MapSettings& s) {
             // With the WMV9 box ticked, the profile file from cbowmv9 index 3 is sent instead of
             // any ProfileIndex, even though "Video High" is in the engine list. The file name
             // keeps its double space verbatim.
             s.ticked.insert("chkusewmv9");
             select(s, "cboWMV", 0, "Video High");
             select(s, "cbowmv9", 3, "");
         },
         QStringList{"set OutputFormat=9",
          "set ProfileFile=/opt/prog/Profiles/LAN, Cable Modem, or xDSL  (100 to 768kbps).prx"} + Unsized,
         ".wmv"},
        {"Mov", [](MapSettings& s) { s.tab = 3; },
         QStringList{"set OutputFormat=10", "set QuickTimeVideoCompressor=8",
          "set QuickTimeAudioCompressor=0", "set QuickTimeAudioChannels=1",
          "set QuickTimeAudioSampleRate=44100"} + Unsized,
         ".mov"},
        {"RealMediaProfileBeforeExtension",
         [](MapSettings& s) {
             // RealMedia sends the combo index as the profile (2 here) and returns ".rmvb".
             s.tab = 4;
             select(s, "cborm", 2, "Broadband");
         },
         QStringList{"set OutputFormat=11", "set RealMediaProfile=2"} + Unsized, ".rmvb"},
        {"Mp4Preset",
         [](MapSettings& s) {
             // The MP4 preset sends the combo index unchanged (43), whatever the empty text says.
             s.tab = 5;
             select(s, "cboipodprofile", 43, "");
         },
         QStringList{"set OutputFormat=12", "set Mp4Profile=43"} + Unsized, ".mp4"},
        {"PspPreset",
         [](MapSettings& s) {
             // PSP uses the same ".mp4" extension as the MP4 tab but its own format code 13.
             s.tab = 6;
             select(s, "cbopspprofile", 10, "");
         },
         QStringList{"set OutputFormat=13", "set PspProfile=10"} + Unsized, ".mp4"},
        {"FlvHeightBeforeWidth", [](MapSettings& s) { s.tab = 7; },
         {"set OutputFormat=14", "set FlvAudioBitRate=128000", "set FlvAudioChannels=2",
          "set FlvAudioSampleRate=44100", "set FlvVideoBitRate=512000", "set OutputHeight=240",
          "set OutputWidth=320"},
         ".flv"},
        {"ThreeGpAmrStillSendsSampleRate",
         [](MapSettings& s) {
             // Choosing AMR audio still sends a 3GP sample rate. The size goes height first (144),
             // then width (176).
             s.tab = 8;
             select(s, "cbo3gpvideocodec", 1, "H.263");
             select(s, "cbo3gpaudiocodec", 1, "AMR");
         },
         {"set OutputFormat=15", "set ThreeGpVideoCodec=1", "set ThreeGpAudioCodec=1",
          "set ThreeGpVideoBitRate=190000", "set ThreeGpAudioSampleRate=22050",
          "set OutputHeight=144", "set OutputWidth=176"},
         ".3gp"},
        {"Swf", [](MapSettings& s) { s.tab = 9; },
         {"set OutputFormat=16", "set SwfAudioBitRate=128000", "set SwfAudioChannels=2",
          "set SwfAudioSampleRate=44100", "set SwfVideoBitRate=512000", "set OutputHeight=240",
          "set OutputWidth=320"},
         ".swf"},
        {"GifQualityFromTheCheckBox",
         [](MapSettings& s) {
             // With chkimprove cleared the step sends GifQuality=0. GIF sizes go out as
             // GifWidth/GifHeight, and OutputWidth/Height are still reset to 0.
             s.tab = 10;
             s.ticked.remove("chkimprove");
             s.texts["txtGIFQuantizer"] = "2";
         },
         QStringList{"set OutputFormat=17", "set GifWidth=320", "set GifHeight=240", "set GifMaxColors=256",
          "set GifQuantizer=2", "set GifLoop=-1", "set GifQuality=0"} + Unsized,
         ".gif"},
        {"TypedTextGoesOutUnparsed",
         [](MapSettings& s) {
             // Box texts are sent without parsing or trimming: "abc" and " 96 000" (leading space
             // kept) reach the engine as typed.
             s.tab = 7;
             s.texts["txtflvwidth"] = "abc";
             s.texts["txtflvaudiobitrate"] = " 96 000";
         },
         {"set OutputFormat=14", "set FlvAudioBitRate= 96 000", "set FlvAudioChannels=2",
          "set FlvAudioSampleRate=44100", "set FlvVideoBitRate=512000", "set OutputHeight=240",
          "set OutputWidth=abc"},
         ".flv"},
        {"NoSuchTabSendsNothing", [](MapSettings& s) { s.tab = 11; }, {}, QString()},
        {"NoTabSendsNothing", [](MapSettings& s) { s.tab = -1; }, {}, QString()},
    };
}

} // namespace

// Each case gets fresh defaults and a fresh engine, so recorded calls never carry over between
// rows.
TEST(SettingsStep, EachTabSendsItsMembersInOrder)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        MapSettings s = MapSettings::defaults();
        c.setUp(s);
        auto e = engine();
        const QString ext = settings::applySettings(s, *e, Prog);
        EXPECT_EQ(e->calls, c.calls);
        EXPECT_EQ(ext, c.extension);
        // A null and an empty QString compare equal, so the null state is checked on its own to
        // tell "no tab" from an empty extension.
        EXPECT_EQ(ext.isNull(), c.extension.isNull());
    }
}

// The fake refuses two names. All nine MPEG1 calls are still recorded, but refused values are not
// stored, and the calls after them still take effect.
TEST(SettingsStep, RefusedSettingIsSkippedAndTheRestStillGo)
{
    MapSettings s = MapSettings::defaults();
    s.tab = 1;
    select(s, "cboMpegType", 6, "MPEG1");
    s.texts["txtmpegwidth"] = "abc";
    auto e = engine();
    e->refusedSettings << "OutputWidth" << "MpegFrameRate";
    settings::applySettings(s, *e, Prog);
    EXPECT_EQ(e->calls.size(), 9);
    EXPECT_EQ(e->calls.last(), "set OutputHeight=240");
    EXPECT_FALSE(e->OutputWidth().isValid());
    EXPECT_EQ(e->MpegAudioSampleRate().toDouble(), 44100.0);
}

TEST(SettingsStep, FrameRateIsReadWithAPointWhateverTheLocale)
{
    // German formats numbers with a decimal comma. The frame rate text "23.976" must still parse,
    // and the default is put back before asserting so later tests are unaffected.
    QLocale::setDefault(QLocale(QLocale::German));
    MapSettings s = MapSettings::defaults();
    s.tab = 1;
    select(s, "cboMpegType", 6, "MPEG1");
    auto e = engine();
    settings::applySettings(s, *e, Prog);
    QLocale::setDefault(QLocale::c());
    EXPECT_DOUBLE_EQ(e->MpegFrameRate().toDouble(), 23.976);
    // A text that is no number is not sent.
    select(s, "cboMpegFrameRate", -1, "");
    // Clears the log so the counts below see only the second run, where an empty frame-rate text
    // sends no frame rate but the sample rate still goes.
    e->clearCalls();
    settings::applySettings(s, *e, Prog);
    EXPECT_EQ(e->count("set MpegFrameRate"), 0);
    EXPECT_EQ(e->count("set MpegAudioSampleRate"), 1);
}

TEST(SettingsStep, Wmv9PathsForEveryEntry)
{
    // Expected names in index order 0 to 8; the double space in the fourth entry is part of the
    // name.
    const char* files[] = {"Dial-up Modems (28,8 kbps).prx",
                           "Dial-up Modems (56 kbps).prx",
                           "Dial-up Modems or LAN (28,8 to 100 kbps).prx",
                           "LAN, Cable Modem, or xDSL  (100 to 768kbps).prx",
                           "Local Network (100 kbps).prx",
                           "Local Network (256 kbps).prx",
                           "Local Network (384 kbps).prx",
                           "Local Network (768 kbps).prx",
                           "Pocket PC (225kbps).prx"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(settings::wmv9ProfilePath(Prog, i), Prog + "/Profiles/" + files[i]);
    // Indexes outside 0..8 give an empty path.
    EXPECT_TRUE(settings::wmv9ProfilePath(Prog, -1).isEmpty());
    EXPECT_TRUE(settings::wmv9ProfilePath(Prog, 9).isEmpty());
}

// One engine is reused across two tabs: AVI sends its format and compressor index as Short, while
// MOV sends its format as Int and its sample rate as a QString.
TEST(SettingsStep, ValuesCarryTheirTypes)
{
    MapSettings s = MapSettings::defaults();
    s.tab = 0;
    select(s, "cboVideoCompressor", 1, "MPEG-4 Visual");
    auto e = engine();
    settings::applySettings(s, *e, Prog);
    EXPECT_EQ(e->OutputFormat().typeId(), QMetaType::Short);
    EXPECT_EQ(e->VideoCompressorIndex().typeId(), QMetaType::Short);
    s.tab = 3;
    settings::applySettings(s, *e, Prog);
    EXPECT_EQ(e->OutputFormat().typeId(), QMetaType::Int);
    EXPECT_EQ(e->QuickTimeAudioSampleRate().typeId(), QMetaType::QString);
}

// Without the size reset, a tab lacking size boxes would keep whatever size an earlier tab left on
// the shared engine.
TEST(SettingsStep, TabsWithoutSizeBoxesDoNotInheritAnotherTabsSize)
{
    // One engine for the whole window: a 3GP run, then AVI, MOV, WMV ...
    auto e = engine();
    MapSettings s = MapSettings::defaults();
    s.tab = 8;
    settings::applySettings(s, *e, Prog);
    ASSERT_EQ(e->OutputWidth().toString(), "176");
    // 3GP runs again before each tab so every check starts from a nonzero size (176x144) that must
    // be reset to 0.
    for (int tab : {0, 2, 3, 4, 5, 6, 10}) {
        SCOPED_TRACE(tab);
        s.tab = 8;
        settings::applySettings(s, *e, Prog);
        s.tab = tab;
        settings::applySettings(s, *e, Prog);
        EXPECT_EQ(e->OutputWidth().toInt(), 0);
        EXPECT_EQ(e->OutputHeight().toInt(), 0);
    }
    s.tab = 7; // FLV sends its own boxes
    settings::applySettings(s, *e, Prog);
    EXPECT_EQ(e->OutputWidth().toString(), "320");
}
