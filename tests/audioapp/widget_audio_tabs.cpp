// The audio settings tabs: start texts, lists, WAV options and the WMA
// profile list that grows with every click.
#include "audioapp/AudioSettingsTabs.h"
#include "engine/IVideoEdit.h"
#include "shell/ControlPack.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Gathers every entry's text in index order, so comparisons catch order and duplicates; an empty
// combo gives an empty list.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

TEST(AudioSettingsTabsTest, ListsAndStartTexts)
{
    AudioSettingsTabs tabs;
    EXPECT_EQ(tabs.Tab(), audio::TabWma);
    // Combo5 has no entries yet shows "2", so its text is set apart from any list; Combowma stays
    // empty and fixed until profiles are appended.
    const struct { QComboBox* combo; QStringList items; QString text; bool editable; } lists[] = {
        {tabs.Combo1, {"22050", "44100"}, "44100", true},
        {tabs.Combo2, {"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224",
                       "256", "320"}, "128", true},
        {tabs.Combo4, {"8000", "11025", "22050", "44100"}, "44100", true},
        {tabs.Combo3, {"1", "2"}, "2", true},
        {tabs.Combo5, {}, "2", true},
        {tabs.Combo6, {"22050", "44100"}, "44100", true},
        {tabs.Combo7, {"96000", "128000", "256000"}, "128000", true},
        {tabs.Combo8, {"1", "2"}, "2", true},
        {tabs.Combowma, {}, "", false},
    };
    for (const auto& l : lists) {
        // Names the combo in any failure, since one loop checks all nine lists.
        SCOPED_TRACE(l.combo->objectName().toStdString());
        EXPECT_EQ(items(l.combo), l.items);
        EXPECT_EQ(l.combo->currentText(), l.text);
        EXPECT_EQ(l.combo->isEditable(), l.editable);
    }
    // These two lists are never seen; the WAV option buttons write their texts, as the next test
    // shows.
    EXPECT_TRUE(tabs.Combo3->isHidden());
    EXPECT_TRUE(tabs.Combo5->isHidden());
    EXPECT_TRUE(tabs.vkOptionButton2->isChecked());
    EXPECT_TRUE(tabs.vkOptionButton4->isChecked());
    EXPECT_FALSE(tabs.vkOptionButton1->isChecked());
    EXPECT_EQ(tabs.vkFrame13->Title(), "MP3");
    EXPECT_EQ(tabs.vkFrame16->Title(), "M4a");
    // AMR's frame is empty.
    EXPECT_TRUE(tabs.vkFrame15->findChildren<QWidget*>().isEmpty());
}

TEST(AudioSettingsTabsTest, WavOptionsWriteTheHiddenTexts)
{
    AudioSettingsTabs tabs;
    tabs.show();
    tabs.setTab(audio::TabWav);
    // Options 1 and 3 write "1" into the hidden Combo3 and Combo5 and uncheck 2 and 4, so each
    // pair acts as one exclusive choice.
    tabs.vkOptionButton1->click();
    tabs.vkOptionButton3->click();
    EXPECT_EQ(tabs.texts().Combo3, "1");
    EXPECT_EQ(tabs.texts().Combo5, "1");
    EXPECT_FALSE(tabs.vkOptionButton2->isChecked());
    EXPECT_FALSE(tabs.vkOptionButton4->isChecked());
    tabs.vkOptionButton2->click();
    tabs.vkOptionButton4->click();
    EXPECT_EQ(tabs.texts().Combo3, "2");
    EXPECT_EQ(tabs.texts().Combo5, "2");
}

TEST(AudioSettingsTabsTest, TypedTextsReachTheRun)
{
    AudioSettingsTabs tabs;
    // "48000" is no entry of Combo1, so texts() must read the edit text, not the chosen index;
    // untouched Combo4 keeps its start text.
    tabs.Combo1->setEditText("48000");
    tabs.Combo7->setEditText("64000");
    const audio::SettingsTexts t = tabs.texts();
    EXPECT_EQ(t.Combo1, "48000");
    EXPECT_EQ(t.Combo7, "64000");
    EXPECT_EQ(t.Combo4, "44100");
}

TEST(AudioSettingsTabsTest, EveryWmaClickAppendsTheAudioOnlyProfilesAgain)
{
    AudioSettingsTabs tabs;
    // Only the profiles flagged true are appended, in their order: Voice, Music, Radio.
    const EngineCollection profiles({"Video 1", "Voice", "Video 2", "Music", "Radio"},
                                    {false, true, false, true, true});
    tabs.appendWmaProfiles(profiles);
    EXPECT_EQ(items(tabs.Combowma), QStringList({"Voice", "Music", "Radio"}));
    // With three profiles appended, index 1 is chosen, the second audio-only profile, so texts()
    // reports "Music" and not the first entry.
    EXPECT_EQ(tabs.Combowma->currentIndex(), 1);
    EXPECT_EQ(tabs.texts().wmaProfile, "Music");
    // Picking index 2 and appending twice more gives 3 + 3 + 3 = 9 entries, each name three times,
    // and the index is back at 1, so every append selects index 1 again.
    tabs.Combowma->setCurrentIndex(2);
    tabs.appendWmaProfiles(profiles);
    tabs.appendWmaProfiles(profiles);
    EXPECT_EQ(tabs.Combowma->count(), 9);
    EXPECT_EQ(items(tabs.Combowma).count("Voice"), 3);
    EXPECT_EQ(tabs.Combowma->currentIndex(), 1);

    // One profile only: it is chosen; none: nothing is.
    AudioSettingsTabs one;
    // With a single profile there is no index 1, so that profile is chosen; with no audio-only
    // profile the list stays empty and wmaProfile is "".
    one.appendWmaProfiles(EngineCollection({"Voice"}, {true}));
    EXPECT_EQ(one.texts().wmaProfile, "Voice");
    AudioSettingsTabs none;
    none.appendWmaProfiles(EngineCollection({"Video"}, {false}));
    EXPECT_EQ(none.texts().wmaProfile, "");
}

TEST(AudioSettingsTabsTest, OnlyTheCurrentTabShows)
{
    AudioSettingsTabs tabs;
    // Shown, so isVisible() reflects the tab switch; on a hidden parent every frame would read
    // invisible.
    tabs.show();
    for (int tab = audio::TabMp3; tab <= audio::TabM4a; ++tab) {
        tabs.setTab(tab);
        EXPECT_EQ(tabs.Tab(), tab);
        for (int other = audio::TabMp3; other <= audio::TabM4a; ++other)
            EXPECT_EQ(tabs.frame(other)->isVisible(), other == tab) << tab << " " << other;
    }
    // The button tabs run from 11 to 15, so 3 is outside them and setTab leaves the last tab,
    // TabM4a, in place.
    tabs.setTab(3);   // no audio tab: nothing changes
    EXPECT_EQ(tabs.Tab(), audio::TabM4a);
}

#include "FakeVideoEdit.h"
#include "audioapp/AudioFormatButtons.h"
#include "controls/GlossButton.h"

TEST(AudioFormatButtonsTest, ButtonsChooseTheirTabAndOnlyTheChosenOneIsMarked)
{
    QWidget strip;
    AudioSettingsTabs tabs;
    FakeVideoEdit engine;
    engine.systemProfiles = EngineCollection({"Video", "Voice", "Music"}, {false, true, true});
    AudioFormatButtons buttons(&strip, &tabs, &engine);
    EXPECT_EQ(buttons.GlossButton11->Caption(), "MP3");
    EXPECT_EQ(buttons.GlossButton13->Caption(), "WMA");
    EXPECT_EQ(buttons.GlossButton1->Caption(), "WAV");
    EXPECT_EQ(buttons.GlossButton14->Caption(), "AMR");
    EXPECT_EQ(buttons.GlossButton17->Caption(), "M4A");

    // Each button's tab number; WMA is clicked last, so its profile list is appended exactly once
    // in this loop.
    const struct { GlossButton* button; int tab; } clicks[] = {
        {buttons.GlossButton11, 11}, {buttons.GlossButton1, 12}, {buttons.GlossButton14, 14},
        {buttons.GlossButton17, 15}, {buttons.GlossButton13, 13}};
    for (const auto& c : clicks) {
        emit c.button->Click();
        EXPECT_EQ(tabs.Tab(), c.tab);
        // After each click only the clicked button of the five is bright blue 0x0000FF and the
        // rest grey 0x808080.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(buttons.button(i)->ColorBright(), buttons.button(i) == c.button ? 0x0000FFu : 0x808080u)
                << c.tab << " " << i;
    }
    // One WMA click so far: the profiles once; two more: three times each.
    EXPECT_EQ(tabs.Combowma->count(), 2);
    // The engine has two audio-only profiles, Voice and Music: one click gives 2 entries, two more
    // give 2 × 3 = 6, and index 1 keeps Music.
    emit buttons.GlossButton13->Click();
    emit buttons.GlossButton13->Click();
    EXPECT_EQ(tabs.Combowma->count(), 6);
    EXPECT_EQ(tabs.Combowma->currentIndex(), 1);
    EXPECT_EQ(tabs.texts().wmaProfile, "Music");
}

// The darkest grey within an area of a picture.
static int darkest(const QImage& image, const QRect& area)
{
    // Starts at white, 255, and keeps the lowest qGray; QRect's right and bottom are inclusive, so
    // the loops include the edge pixels, and the area must lie inside the image.
    int best = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::min(best, qGray(image.pixel(x, y)));
    return best;
}

// Every settings frame draws its labels in black; only the M4a frame's title
// is grey, so its labels do not look disabled.
TEST(AudioSettingsTabsTest, LabelsAreBlackAndOnlyTheM4aTitleIsGrey)
{
    AudioSettingsTabs tabs;
    // The expected darkest grey of each title, within 0x10: black except M4a's 0x80.
    const struct { VkFrame* frame; int titleGray; } frames[] = {
        {tabs.vkFrame13, 0}, {tabs.vkFrame11, 0}, {tabs.vkFrame14, 0},
        {tabs.vkFrame15, 0}, {tabs.vkFrame16, 0x80},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.frame->objectName().toStdString());
        const QImage shot = f.frame->grab().toImage();
        // The title's box starts 8 pixels in, spans the text's advance plus 6, and is one line of
        // the frame's font tall.
        const QRect title(8, 0, f.frame->fontMetrics().horizontalAdvance(f.frame->Title()) + 6,
                          f.frame->fontMetrics().height());
        EXPECT_NEAR(darkest(shot, title), f.titleGray, 0x10);
        const QList<QLabel*> labels = f.frame->findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            SCOPED_TRACE(label->objectName().toStdString());
            // Some pixel of each label darker than 0x40 counts as black text.
            EXPECT_LT(darkest(shot, label->geometry()), 0x40);
        }
    }
}

// A locked frame (a run is going) greys every caption in it, the WAV
// options' as much as the labels', so nothing there looks usable.
TEST(AudioSettingsTabsTest, ALockedFrameGreysItsLabelsAndOptions)
{
    AudioSettingsTabs tabs;
    VkFrame* wav = tabs.vkFrame11;
    QList<QWidget*> captions;
    for (QLabel* l : wav->findChildren<QLabel*>())
        captions << l;
    for (VkOptionButton* o : {tabs.vkOptionButton1, tabs.vkOptionButton2, tabs.vkOptionButton3,
                              tabs.vkOptionButton4})
        captions << o;
    // Three labels and four options; a changed count fails here before any pixel is compared.
    ASSERT_EQ(captions.size(), 7);
    wav->setEnabled(false);
    // The same frame is grabbed locked and then open, so both pictures share one layout.
    const QImage locked = wav->grab().toImage();
    wav->setEnabled(true);
    const QImage open = wav->grab().toImage();
    for (QWidget* w : captions) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The caption's text only: an option's round mark is drawn apart.
        QRect area = w->geometry();
        if (auto* o = qobject_cast<VkOptionButton*>(w))
            area.setLeft(area.right() - o->fontMetrics().horizontalAdvance(o->text()));
        EXPECT_LT(darkest(open, area), 0x40);
        // Locked, no caption pixel may be darker than 0x60; open, some must be darker than 0x40.
        EXPECT_GT(darkest(locked, area), 0x60);
    }
}
