// The settings panel after loading, the format buttons, and the switching rules.
#include "FakeVideoEdit.h"
#include "QtPrinters.h"
#include "SettingsFixtures.h"

#include "controls/GlossButton.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "convert/SettingsPanel.h"
#include "shell/ControlPack.h"
#include "RecordingMessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Program folder passed to both `load` and `settings::applySettings`; after loading, the engine's
// RealMedia folder is expected to be this path with "/rmdll/" appended.
const QString Prog = QStringLiteral("/opt/prog");

// Returns the text of every item in list order; a combo with no items gives an empty list.
QStringList entries(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Each test builds its own Window, so the engine's call log, the panel's lists and the marked
// button start fresh every time.
struct Window
{
    FakeVideoEdit engine;
    QWidget window;
    SettingsPanel* panel = nullptr;
    QWidget* strip = nullptr;
    FormatButtons* buttons = nullptr;

    Window()
    {
        // The flags mark the second system profile; the WMV list is expected to hold only "Video
        // A" and "Video C", so flagged profiles are left out of it.
        engine.videoCompressors = EngineCollection({"Motion JPEG", "MPEG-4 Visual"});
        engine.audioCompressors = EngineCollection({"PCM", "MP3", "AC-3"});
        engine.systemProfiles =
            EngineCollection({"Video A", "Audio B", "Video C"}, {false, true, false});
        // Gives the RealMedia list its two entries; without this line the list would stay empty,
        // as in the empty-engine test.
        engine.realMediaProfiles = {"RM Modem", "RM Broadband"};
        // Panel and strip are children of `window`, so the window owns and deletes them; the
        // buttons are placed on the strip and drive the panel.
        panel = new SettingsPanel(&window);
        strip = new QWidget(&window);
        buttons = new FormatButtons(strip, panel, &window);
        // Loading runs before the button click, so the WMV tab and GlossButton13's mark are the
        // last state set.
        panel->load(&engine, Prog);
        buttons->click(fmt::buttonIndexByName("GlossButton13")); // the window's last loading step
    }

    // Output format code and extension that Start would hand the engine now.
    std::pair<QString, QString> atStart()
    {
        // A fresh probe means its calls and output format come only from `applyTo`; it copies the
        // compressor and system-profile lists so the choices resolve the same way. Right after
        // loading this yields ("9", ".wmv").
        FakeVideoEdit probe;
        probe.videoCompressors = engine.videoCompressors;
        probe.audioCompressors = engine.audioCompressors;
        probe.systemProfiles = engine.systemProfiles;
        const QString ext = panel->applyTo(probe);
        return {probe.OutputFormat().toString(), ext};
    }
};

} // namespace

TEST(SettingsPanel, StateAfterLoading)
{
    Window w;
    SettingsPanel& p = *w.panel;

    // Loading makes exactly these two engine calls, in this order.
    EXPECT_EQ(w.engine.calls, QStringList({"set RealMediaFolder=/opt/prog/rmdll/",
                                           "LoadRealMediaProfiles()"}));
    EXPECT_EQ(p.currentTab(), fmt::TabWmv);
    EXPECT_EQ(w.buttons->markedIndex(), fmt::buttonIndexByName("GlossButton13"));

    // `index` is the expected current index. For `txtAudioBitRate` it is -1 while "224000" is
    // still shown, so that text is not one of its nine items.
    struct ListCase { QComboBox* list; int count; int index; const char* text; bool enabled; };
    const ListCase lists[] = {
        {p.cboVideoCompressor, 2, 0, "Motion JPEG", false},
        {p.cboAudioCompressor, 3, 0, "PCM", false},
        {p.cboMpegType, 8, 0, "VCD PAL", true},
        {p.cboMpegFrameRate, 7, 0, "23.976", false},
        {p.cboaudiosamplerate, 3, 1, "44100", false},
        {p.txtAudioBitRate, 9, -1, "224000", false},
        {p.cboWMV, 2, 0, "Video A", true},
        {p.cbowmv9, 9, 0, "Windows Media Video 9 for Dial-up Modems (28,8 kbps)", false},
        {p.cboqtvideocomp, 10, 8, "Sorenson3 Codec", true},
        {p.cboqtaudiocomp, 7, 0, "24BitFormat", true},
        {p.cboqtaudiochannel, 2, 1, "Stereo", true},
        {p.cborm, 2, 0, "RM Modem", true},
        {p.cboipodprofile, 44, 0, "MPEG-4/320x240/25FPS/256Kbit/AAC/48Kbit", true},
        {p.cbopspprofile, 11, 0, "MPEG-4/320x240/29.97FPS/256Kbit/AAC/48Kbit", true},
        {p.cbo3gpvideocodec, 2, 0, "MPEG4", true},
        {p.cbo3gpaudiocodec, 2, 0, "AAC", true},
    };
    // The trace names the combo by its object name, so a failure says which list was wrong.
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.list->objectName().toStdString());
        EXPECT_EQ(c.list->count(), c.count);
        EXPECT_EQ(c.list->currentIndex(), c.index);
        EXPECT_EQ(c.list->currentText(), c.text);
        EXPECT_EQ(c.list->isEnabled(), c.enabled);
    }
    EXPECT_EQ(entries(p.cboWMV), QStringList({"Video A", "Video C"}));
    EXPECT_EQ(p.cboipodprofile->itemText(43), "H.264/640x480/29.7FPS/768Kbit/AAC/256Kbit");
    EXPECT_EQ(p.cbopspprofile->itemText(10), "H.264/320x240/29.97FPS/768Kbit/AAC/128Kbit");
    EXPECT_EQ(p.cbowmv9->itemText(3),
              "Windows Media Video 9 for LAN, Cable Modem, or xDSL  (100 to 768kbps)");

    EXPECT_TRUE(p.Command1->isEnabled());
    EXPECT_TRUE(p.txt3gpaudiosamplerate->isEnabled());
    EXPECT_FALSE(p.txtmpegwidth->isEnabled());
    EXPECT_EQ(p.chkUseVideoComp->Value(), 0);
    EXPECT_EQ(p.chkimprove->Value(), 1);
    EXPECT_EQ(p.Label43->text(), "iPod Profile");

    // Captions are indexed by tab number, and the blanks around the first three are part of the
    // expected text.
    const QStringList captions = {"  To  AVI  ", "  To  MPEG  ", "  To  WMV  ", "To MOV (QuickTime)",
                                  "Real Media", "iPod", "PSP", "To FLV", "3GP", "SWF",
                                  "Animated GIF"};
    // Every tab's frame is expected at 500 by 177 pixels with its title hidden.
    for (int t = 0; t < fmt::TabCount; ++t) {
        EXPECT_EQ(p.SSTab1->tabText(t), captions[t]);
        EXPECT_EQ(p.frame(t)->size(), QSize(500, 177));
        EXPECT_FALSE(p.frame(t)->ShowTitle());
    }
}

TEST(SettingsPanel, EveryTabCaptionShowsWholeWithoutArrows)
{
    Window w;
    w.window.show();
    QTabWidget* tabs = w.panel->SSTab1;
    // With no scroll arrows and no eliding, captions can only fit by the tab bar's font shrinking.
    EXPECT_FALSE(tabs->usesScrollButtons());
    EXPECT_EQ(tabs->elideMode(), Qt::ElideNone);
    // In each program's family, and again at a larger size: the text shrinks
    // until every caption fits the strip.
    for (const char* family : {"Arial", "MS Sans Serif", "Tahoma"}) {
        for (double size : {8.25, 12.0}) {
            SCOPED_TRACE(std::string(family) + " " + std::to_string(size));
            QFont f(QString::fromLatin1(family));
            f.setPointSizeF(size);
            // Setting the panel's font is what makes the tab bar pick its own size; it may shrink,
            // but never below `MinTabPointSize`.
            w.panel->setFont(f);
            QTabBar* bar = tabs->tabBar();
            EXPECT_GE(bar->font().pointSizeF(), SettingsPanel::MinTabPointSize);
            EXPECT_LE(bar->sizeHint().width(), tabs->width());
            for (int i = 0; i < bar->count(); ++i) {
                SCOPED_TRACE(bar->tabText(i).toStdString());
                const QRect r = bar->tabRect(i);
                // Each tab's rectangle, mapped into the tab widget's coordinates, must lie wholly
                // inside it.
                EXPECT_TRUE(tabs->rect().contains(QRect(bar->mapTo(tabs, r.topLeft()), r.size())));
                EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
                // The caption's ink keeps clear of the tab's borders: two pixels a
                // side, the border's and one free.
                const QRect ink = bar->fontMetrics().boundingRect(bar->tabText(i).trimmed());
                // Four pixels is two per side: one for the border and one left free.
                EXPECT_GE(r.width() - ink.width(), 4);
            }
        }
    }
}

TEST(SettingsPanel, EmptyEngineListsLeaveEmptyLists)
{
    FakeVideoEdit engine;
    // Every system profile is flagged, and no compressors or RealMedia profiles are given, so
    // those four lists stay empty with index -1. The iPod list still has its 44 built-in presets.
    engine.systemProfiles = EngineCollection({"Audio 1", "Audio 2"}, {true, true});
    SettingsPanel p;
    p.load(&engine, Prog);
    for (QComboBox* c : {p.cboVideoCompressor, p.cboAudioCompressor, p.cboWMV, p.cborm}) {
        EXPECT_EQ(c->count(), 0);
        EXPECT_EQ(c->currentIndex(), -1);
    }
    EXPECT_EQ(p.cboipodprofile->count(), 44);
}

TEST(SettingsPanel, DefaultsSendWhatTheTableSays)
{
    Window w;
    // The default map is given the same engine-dependent picks that loading made, so the panel and
    // the table should drive the engine identically.
    MapSettings map = MapSettings::defaults();
    map.indexes["cboVideoCompressor"] = 0;
    map.texts["cboVideoCompressor"] = "Motion JPEG";
    map.indexes["cboAudioCompressor"] = 0;
    map.texts["cboAudioCompressor"] = "PCM";
    map.indexes["cboWMV"] = 0;
    map.texts["cboWMV"] = "Video A";
    map.indexes["cborm"] = 0;
    map.texts["cborm"] = "RM Modem";
    // For every tab, both probes get the same lists. They must return the same extension and make
    // the same, non-empty sequence of engine calls.
    for (int tab = 0; tab < fmt::TabCount; ++tab) {
        SCOPED_TRACE(tab);
        w.panel->setFormatTab(tab);
        map.tab = tab;
        FakeVideoEdit fromPanel, fromMap;
        for (FakeVideoEdit* e : {&fromPanel, &fromMap}) {
            e->videoCompressors = w.engine.videoCompressors;
            e->audioCompressors = w.engine.audioCompressors;
            e->systemProfiles = w.engine.systemProfiles;
        }
        EXPECT_EQ(w.panel->applyTo(fromPanel), settings::applySettings(map, fromMap, Prog));
        EXPECT_EQ(fromPanel.calls, fromMap.calls);
        EXPECT_FALSE(fromPanel.calls.isEmpty());
    }
}

TEST(FormatButtons, EachButtonSelectsItsTabMarkCodeAndExtension)
{
    Window w;
    for (int i = 0; i < fmt::ButtonCount; ++i) {
        // `fmt::buttons()` is indexed by button number and has `ButtonCount` rows, each giving the
        // tab, caption, code, extension and position.
        const fmt::ButtonInfo& b = fmt::buttons()[size_t(i)];
        SCOPED_TRACE(b.caption);
        emit w.buttons->button(i)->Click();
        EXPECT_EQ(w.panel->currentTab(), b.tab);
        EXPECT_EQ(w.buttons->markedIndex(), i);
        for (int j = 0; j < fmt::ButtonCount; ++j) {
            if (j != i) {
                // Every button other than the one just clicked shows the unmarked colour 0x808080.
                EXPECT_EQ(w.buttons->button(j)->ColorBright(), 0x808080u);
            }
        }
        // A negative `mpegTypeIndex` means that button leaves the MPEG type list alone.
        if (b.mpegTypeIndex >= 0) {
            EXPECT_EQ(w.panel->cboMpegType->currentIndex(), b.mpegTypeIndex);
        }
        const auto [code, ext] = w.atStart();
        EXPECT_EQ(code, QString::number(b.formatCode));
        EXPECT_EQ(ext, b.extension);
        EXPECT_EQ(w.buttons->button(i)->Caption(), b.caption);
        // Positions are stored in twips at 15 per pixel; for example, 1500 twips gives a left edge
        // at 100.
        EXPECT_EQ(w.buttons->button(i)->geometry().left(), b.leftTwips / 15);
    }
    // MP4 and iPod differ only in the preset list's label.
    w.buttons->click(fmt::buttonIndexByCaption("MP4"));
    EXPECT_EQ(w.panel->Label43->text(), "MP4 Profile");
    // MP4 and iPod share one preset list, so index 30 survives switching between them.
    w.panel->cboipodprofile->setCurrentIndex(30);
    w.buttons->click(fmt::buttonIndexByCaption("iPod"));
    EXPECT_EQ(w.panel->Label43->text(), "iPod Profile");
    EXPECT_EQ(w.panel->cboipodprofile->currentIndex(), 30);
}

TEST(FormatButtons, StartFollowsTheMarkNotTheTabShown)
{
    Window w;
    // Setting the index directly acts as a header click. It changes the tab shown but not the
    // marked button, so Start still gives code 9 and ".wmv".
    w.panel->SSTab1->setCurrentIndex(fmt::TabAvi); // a tab header click
    EXPECT_EQ(w.buttons->markedIndex(), fmt::buttonIndexByCaption("WMV"));
    EXPECT_EQ(w.panel->SSTab1->currentIndex(), fmt::TabAvi);
    EXPECT_EQ(w.atStart(), std::make_pair(QString("9"), QString(".wmv")));
    // What the check judges is the marked format too.
    w.panel->SSTab1->setCurrentIndex(fmt::TabFlv);
    w.panel->txtflvwidth->setText("abc");
    FakeVideoEdit judge;
    // This judge refuses only "abc" and leaves `takes` empty, so the refusal at the FLV click has
    // no ": it takes ..." part.
    judge.fits = [](const QString&, const QVariant& v, QString&) { return v.toString() != "abc"; };
    // Empty, because the marked format is WMV, not the FLV tab being shown.
    EXPECT_EQ(w.panel->refusal(judge), "");
    w.buttons->click(fmt::buttonIndexByCaption("FLV"));
    EXPECT_EQ(w.panel->refusal(judge), "The FLV setting Width cannot be \"abc\".");

    // DVD, then "DVD NTSC" picked in the type list: code 5, DVD stays marked.
    w.buttons->click(fmt::buttonIndexByCaption("DVD"));
    w.panel->cboMpegType->setCurrentIndex(5);
    // `setCurrentIndex` alone does not emit `activated`; emitting it stands for the user picking
    // the entry.
    emit w.panel->cboMpegType->activated(5);
    EXPECT_EQ(w.atStart(), std::make_pair(QString("5"), QString(".mpg")));
    EXPECT_EQ(w.buttons->markedIndex(), fmt::buttonIndexByCaption("DVD"));
}

TEST(FormatButtons, MpegDetailControlsFollowTheType)
{
    Window w;
    SettingsPanel& p = *w.panel;
    QList<QWidget*> details = {p.cboMpegFrameRate, p.cboaudiosamplerate, p.txtAudioBitRate,
                               p.txtmpegwidth,     p.txtmpegheight,      p.txtVideoBitRate,
                               p.txtMPEGAudioChannel};
    w.buttons->click(fmt::buttonIndexByCaption("MPG1"));
    for (QWidget* d : details)
        EXPECT_TRUE(d->isEnabled()) << d->objectName().toStdString();
    // Leaving the tab and coming back by its header disables the frame rate only.
    p.SSTab1->setCurrentIndex(0);
    p.SSTab1->setCurrentIndex(1);
    EXPECT_FALSE(p.cboMpegFrameRate->isEnabled());
    EXPECT_TRUE(p.txtmpegwidth->isEnabled());
    // Pressing MPG1 again, already on its tab and type, enables it again.
    w.buttons->click(fmt::buttonIndexByCaption("MPG1"));
    EXPECT_TRUE(p.cboMpegFrameRate->isEnabled());
    w.buttons->click(fmt::buttonIndexByCaption("SVCD"));
    for (QWidget* d : details)
        EXPECT_FALSE(d->isEnabled()) << d->objectName().toStdString();
    // Disabled controls keep their text; "320" is the width MPG1 left there.
    EXPECT_EQ(p.txtmpegwidth->text(), "320"); // values stay
}

TEST(FormatButtons, CheckBoxesAndListsSwitchTheirControls)
{
    Window w;
    SettingsPanel& p = *w.panel;
    // Clearing the log leaves only the check-box settings for the comparison below.
    w.engine.clearCalls();

    // Each click toggles the box, so the second click turns video compression off again and
    // disables its list and button.
    p.chkUseVideoComp->click();
    EXPECT_TRUE(p.cboVideoCompressor->isEnabled());
    EXPECT_TRUE(p.Command1->isEnabled());
    p.chkUseVideoComp->click();
    EXPECT_FALSE(p.cboVideoCompressor->isEnabled());
    EXPECT_FALSE(p.Command1->isEnabled());
    p.ChkUseAudioComp->click();
    EXPECT_TRUE(p.cboAudioCompressor->isEnabled());
    EXPECT_EQ(w.engine.calls, QStringList({"set UseVideoCompressor=true",
                                           "set UseVideoCompressor=false",
                                           "set UseAudioCompressor=true"}));

    // WMV 9: the two profile lists swap; coming back to the tab enables both.
    p.chkusewmv9->click();
    EXPECT_FALSE(p.cboWMV->isEnabled());
    EXPECT_TRUE(p.cbowmv9->isEnabled());
    // Re-entering WMV through the buttons enables both profile lists, whatever the WMV 9 box says.
    w.buttons->click(fmt::buttonIndexByCaption("AVI"));
    w.buttons->click(fmt::buttonIndexByCaption("WMV"));
    EXPECT_TRUE(p.cboWMV->isEnabled());
    EXPECT_TRUE(p.cbowmv9->isEnabled());

    // 3GP: AMR disables the sample rate box, AAC enables it.
    p.cbo3gpaudiocodec->setCurrentIndex(1);
    emit p.cbo3gpaudiocodec->activated(1);
    EXPECT_FALSE(p.txt3gpaudiosamplerate->isEnabled());
    p.set3gpAudioCodecIndex(0);
    EXPECT_TRUE(p.txt3gpaudiosamplerate->isEnabled());
}

TEST(FormatButtons, SettingWithoutAPropertyPageSaysSo)
{
    Window w;
    // The service records every message box raised while it exists.
    RecordingMessageService boxes;
    // Command1 is enabled right after loading, so the click reaches its handler.
    w.panel->Command1->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, "No property page");
    EXPECT_EQ(boxes.boxes[0].buttons, MessageService::Ok);
    EXPECT_EQ(boxes.boxes[0].icon, MessageService::NoIcon);
    EXPECT_TRUE(boxes.boxes[0].title.isEmpty());
}

TEST(SettingsPanel, TypedValuesTheFormatCannotTakeAreRefusedByName)
{
    // The engine's answers for the FLV tab: what each setting takes.
    struct Rule { const char* member; QStringList fits; const char* takes; };
    // Each rule names an engine setting, the values it accepts, and the wording for what it takes.
    const Rule rules[] = {
        {"OutputWidth", {"320", "0"}, "0 or 16 to 4096"},
        {"OutputHeight", {"240", "0"}, "0 or 16 to 4096"},
        {"FlvAudioChannels", {"1", "2"}, "1 or 2"},
        {"FlvAudioSampleRate", {"11025", "22050", "44100"}, "11025, 22050 or 44100"},
    };
    struct Case { const char* box; const char* text; QString refusal; };
    // The last case uses an accepted value, so no refusal is expected. The others quote the label,
    // the typed text and the rule's wording.
    const Case cases[] = {
        {"txtflvwidth", "abc", "The FLV setting Width cannot be \"abc\": it takes 0 or 16 to 4096."},
        {"txtflvheight", "-5", "The FLV setting Height cannot be \"-5\": it takes 0 or 16 to 4096."},
        {"txtflvaudiochannel", "9", "The FLV setting Audio Channels cannot be \"9\": it takes 1 or 2."},
        {"txtflvaudiosamplerate", "12345",
         "The FLV setting Audio Sample rate cannot be \"12345\": it takes 11025, 22050 or 44100."},
        {"txtflvaudiosamplerate", "22050", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box + std::string("=") + c.text);
        // A fresh window for each case keeps earlier typed values from leaking into later ones.
        Window w;
        w.buttons->click(fmt::buttonIndexByCaption("FLV"));
        ASSERT_EQ(w.panel->currentTab(), int(fmt::TabFlv));
        // Settings with no rule are accepted and leave `takes` untouched; the lambda reads `rules`
        // by reference.
        w.engine.fits = [&](const QString& name, const QVariant& value, QString& takes) {
            for (const Rule& r : rules) {
                if (name == r.member) {
                    takes = r.takes;
                    return r.fits.contains(value.toString());
                }
            }
            return true;
        };
        // The box is found by its object name among the panel's children.
        w.panel->findChild<QLineEdit*>(c.box)->setText(c.text);
        EXPECT_EQ(w.panel->refusal(w.engine), c.refusal);
        // The tab's settings went to the engine first, so it judged them on FLV.
        EXPECT_TRUE(w.engine.calls.contains("set OutputFormat=14"));
    }
}
