/*
 * Builds the five settings pages, shows one at a time, and gathers their texts for the run. Each
 * page holds a titled frame with the controls of one format. Positions and sizes are given in
 * twips and turned into pixels. setTab shows exactly one page and signals the change. The WAV
 * option buttons write into two hidden combos, so texts() reads plain text for every format; the
 * WMA list starts empty and is filled by appendWmaProfiles.
 */
#include "AudioSettingsTabs.h"

#include "controls/Twips.h"
#include "engine/IVideoEdit.h"
#include "shell/ControlPack.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>

namespace {

constexpr int TabWidth = 7455, TabHeight = 3000;

QFont arial()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}

QLabel* label(QWidget* frame, const char* name, const char* caption, int left, int top)
{
    auto* l = new QLabel(QString::fromLatin1(caption), frame);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(arial());
    l->move(twipsToPixels(left), twipsToPixels(top));
    // Only the position is given, so the label is sized to its caption.
    l->adjustSize();
    return l;
}

// An editable drop-down list: the user picks an entry or types any text.
QComboBox* combo(QWidget* frame, const char* name, int left, int top, int width,
                 const QStringList& items, const QString& text, bool editable = true)
{
    auto* c = new QComboBox(frame);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    // Typed text stays as the edit text and never becomes a list entry, so currentText returns
    // what was typed while the list stays unchanged.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    // A non-editable combo takes its text from the selected entry; with an empty list, that text
    // is empty.
    if (editable)
        c->setEditText(text);
    c->setGeometry(twipsRect(left, top, width, 315));
    // If the fixed height of 315 twips is below the size hint, the combo grows to fit the hint.
    c->setMinimumHeight(c->sizeHint().height());
    return c;
}

VkOptionButton* option(QWidget* frame, const char* name, const char* caption, int left, int top)
{
    auto* o = new VkOptionButton(QString::fromLatin1(caption), frame);
    o->setObjectName(QString::fromLatin1(name));
    o->setFont(arial());
    o->move(twipsToPixels(left), twipsToPixels(top));
    o->adjustSize();
    return o;
}

} // namespace

AudioSettingsTabs::AudioSettingsTabs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SSTab1"));
    resize(twipsToPixels(TabWidth), twipsToPixels(TabHeight));

    struct FrameDesign { const char* name; const char* title; int top, height; };
    // Entry i is the page of tab TabMp3 + i, so the order must stay MP3, WAV, WMA, AMR, M4A.
    const FrameDesign designs[5] = {
        {"vkFrame13", "MP3", 380, 2640}, {"vkFrame11", "WAV", 380, 2640},
        {"vkFrame14", "WMA", 380, 2640}, {"vkFrame15", "AMR", 360, 2655},
        {"vkFrame16", "M4a", 380, 2640}};
    VkFrame* frames[5] = {};
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(this);
        // The page names run from tab11 to tab15.
        page->setObjectName(QStringLiteral("tab%1").arg(audio::TabMp3 + i));
        // rect() is read after the resize above, so each page fills the whole widget.
        page->setGeometry(rect());
        auto* f = new VkFrame(QString::fromLatin1(designs[i].title), page);
        f->setObjectName(QString::fromLatin1(designs[i].name));
        f->setFont(arial());
        f->setBorderColor(0x808080);
        f->setShowTitle(true);
        f->setAutoFillBackground(true);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, Qt::white);
        // Black while usable; a locked frame keeps the greyed text of its group.
        pal.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
        f->setPalette(pal);
        f->setGeometry(twipsRect(0, designs[i].top, TabWidth, designs[i].height));
        frames[i] = f;
        // setTab relies on m_pages[i] being the page of tab TabMp3 + i.
        m_pages[size_t(i)] = page;
    }
    vkFrame13 = frames[0];
    vkFrame11 = frames[1];
    vkFrame14 = frames[2];
    vkFrame15 = frames[3];
    vkFrame16 = frames[4];
    // The M4a frame's title is grey; its labels stay black.
    vkFrame16->setTitleColor(0x808080);

    // 11 MP3
    label(vkFrame13, "Label73", "Sampling Rate", 1080, 720);
    Combo1 = combo(vkFrame13, "Combo1", 2520, 720, 3855, {"22050", "44100"}, "44100");
    label(vkFrame13, "Label74", "BitRate:", 1080, 1320);
    Combo2 = combo(vkFrame13, "Combo2", 2520, 1320, 3855,
                   {"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224",
                    "256", "320"},
                   "128");

    // 12 WAV: two groups of options, each writing a hidden text.
    label(vkFrame11, "Label81", "Channels:", 480, 600);
    vkOptionButton1 = option(vkFrame11, "vkOptionButton1", "Mono", 2040, 600);
    vkOptionButton2 = option(vkFrame11, "vkOptionButton2", "Stereo", 4680, 600);
    label(vkFrame11, "Label82", "SamplePerSec :", 480, 1080);
    Combo4 = combo(vkFrame11, "Combo4", 2040, 1080, 3495, {"8000", "11025", "22050", "44100"},
                   "44100");
    label(vkFrame11, "Label83", "BitPersSample:", 480, 1560);
    vkOptionButton3 = option(vkFrame11, "vkOptionButton3", "8 bit", 2040, 1560);
    vkOptionButton4 = option(vkFrame11, "vkOptionButton4", "16 bit", 3960, 1560);
    // The hidden combos are never seen; they only hold the texts that the option buttons write.
    // Their default "2" agrees with the Stereo and 16 bit options checked below.
    Combo3 = combo(vkFrame11, "Combo3", 0, 0, 1000, {"1", "2"}, "2");
    // There is no list at all; only the edit text matters.
    Combo5 = combo(vkFrame11, "Combo5", 0, 0, 1000, {}, "2");
    Combo3->hide();
    Combo5->hide();
    // A QButtonGroup is exclusive by default, so only one option of each pair can be checked.
    auto* channels = new QButtonGroup(this);
    channels->addButton(vkOptionButton1);
    channels->addButton(vkOptionButton2);
    auto* sampleSize = new QButtonGroup(this);
    sampleSize->addButton(vkOptionButton3);
    sampleSize->addButton(vkOptionButton4);
    vkOptionButton2->setChecked(true);
    vkOptionButton4->setChecked(true);
    // Each click writes its option's value into the hidden combo of its group.
    connect(vkOptionButton1, &VkOptionButton::Click, this, &AudioSettingsTabs::vkOptionButton1_Click);
    connect(vkOptionButton2, &VkOptionButton::Click, this, &AudioSettingsTabs::vkOptionButton2_Click);
    connect(vkOptionButton3, &VkOptionButton::Click, this, &AudioSettingsTabs::vkOptionButton3_Click);
    connect(vkOptionButton4, &VkOptionButton::Click, this, &AudioSettingsTabs::vkOptionButton4_Click);

    // 13 WMA: a list without typing, filled by the WMA button.
    label(vkFrame14, "Label24", "WMA Profile:", 240, 1080);
    // A non-editable, empty list: no profile can be typed.
    Combowma = combo(vkFrame14, "Combowma", 1680, 1080, 5055, {}, QString(), false);

    // 14 AMR holds nothing.

    // 15 M4A
    label(vkFrame16, "Label17", "M4aSampleRate:", 840, 720);
    Combo6 = combo(vkFrame16, "Combo6", 2880, 600, 3015, {"22050", "44100"}, "44100");
    label(vkFrame16, "Label21", "M4aBitRate:", 840, 1200);
    Combo7 = combo(vkFrame16, "Combo7", 2880, 1080, 3015, {"96000", "128000", "256000"}, "128000");
    label(vkFrame16, "Label22", "M4aAudioChannels:", 840, 1680);
    Combo8 = combo(vkFrame16, "Combo8", 2880, 1560, 3015, {"1", "2"}, "2");

    // The signal is emitted here, inside the constructor, before any outside connection can exist.
    setTab(audio::TabWma);
}

void AudioSettingsTabs::setTab(int tab)
{
    // A tab outside 11..15 is ignored, and no signal is sent.
    if (tab < audio::TabMp3 || tab > audio::TabM4a)
        return;
    m_tab = tab;
    for (int i = 0; i < 5; ++i)
        m_pages[size_t(i)]->setVisible(audio::TabMp3 + i == tab);
    // The signal is sent even when the tab does not change.
    emit tabChanged(tab);
}

VkFrame* AudioSettingsTabs::frame(int tab) const
{
    switch (tab) {
    case audio::TabMp3: return vkFrame13;
    case audio::TabWav: return vkFrame11;
    case audio::TabWma: return vkFrame14;
    case audio::TabAmr: return vkFrame15;
    case audio::TabM4a: return vkFrame16;
    default: return nullptr;
    }
}

void AudioSettingsTabs::appendWmaProfiles(const EngineCollection& profiles)
{
    // Only audio-only profiles are added, in the engine's order.
    for (int i = 0; i < profiles.Count(); ++i)
        if (profiles.IsAudioOnly(i))
            Combowma->addItem(profiles.Name(i));
    // With three profiles, the entry at index 1 is selected; a second call adds three more, and
    // index 1 is still the one chosen.
    if (Combowma->count() > 1)
        Combowma->setCurrentIndex(1);
    else if (Combowma->count() == 1)
        Combowma->setCurrentIndex(0);
}

audio::SettingsTexts AudioSettingsTabs::texts() const
{
    audio::SettingsTexts t;
    t.Combo1 = Combo1->currentText();
    t.Combo2 = Combo2->currentText();
    t.Combo3 = Combo3->currentText();
    t.Combo4 = Combo4->currentText();
    t.Combo5 = Combo5->currentText();
    t.Combo6 = Combo6->currentText();
    t.Combo7 = Combo7->currentText();
    t.Combo8 = Combo8->currentText();
    // With an empty list, currentIndex is -1 and the profile is an empty string.
    t.wmaProfile = Combowma->currentIndex() >= 0 ? Combowma->currentText() : QString();
    return t;
}

// The channel count: Mono writes 1 and Stereo writes 2.
void AudioSettingsTabs::vkOptionButton1_Click() { Combo3->setEditText(QStringLiteral("1")); }
void AudioSettingsTabs::vkOptionButton2_Click() { Combo3->setEditText(QStringLiteral("2")); }
// Bytes per sample: 8 bit writes 1 and 16 bit writes 2.
void AudioSettingsTabs::vkOptionButton3_Click() { Combo5->setEditText(QStringLiteral("1")); }
void AudioSettingsTabs::vkOptionButton4_Click() { Combo5->setEditText(QStringLiteral("2")); }
