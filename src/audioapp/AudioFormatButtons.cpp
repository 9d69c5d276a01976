/*
 * Lays out the output-format strip from one static table: the label sits at 120 twips, and each
 * button takes its name, caption, left edge, width and settings tab from `buttons()`, while every
 * button shares the same top and height. A table index is also the index into `m_buttons` and the
 * number passed to `choose`, so the table, the named pointers and the click handlers must stay in
 * the same order. Every click ends in `choose`, which does the tab switch, the colour reset and
 * the marking in one place.
 */
#include "AudioFormatButtons.h"

#include "audioapp/AudioSettingsTabs.h"
#include "controls/GlossButton.h"
#include "controls/Twips.h"
#include "convert/FormatButtons.h"
#include "convert/FormatTable.h"
#include "engine/IVideoEdit.h"

#include <QFont>
#include <QLabel>

namespace {
// Shared by all five buttons, so they line up in one row of equal height.
constexpr int TopTwips = 120, HeightTwips = 345;
} // namespace

// Left edges step by about 1920 twips; the tab field is the settings tab to show, which does not
// follow the strip order (WAV is tab 12, WMA 13).
const std::array<AudioFormatButtons::ButtonInfo, 5>& AudioFormatButtons::buttons()
{
    static const std::array<ButtonInfo, 5> table = {{
        {"GlossButton11", "MP3", 1560, 2000, 11},
        {"GlossButton13", "WMA", 3480, 1995, 13},
        {"GlossButton1", "WAV", 5280, 1995, 12},
        {"GlossButton14", "AMR", 7200, 1995, 14},
        {"GlossButton17", "M4A", 9120, 1995, 15},
    }};
    return table;
}

AudioFormatButtons::AudioFormatButtons(QWidget* strip, AudioSettingsTabs* tabs, IVideoEdit* engine,
                                       QObject* parent)
    : QObject(parent), m_tabs(tabs), m_engine(engine)
{
    Label67 = new QLabel(QStringLiteral("Output file Type:"), strip);
    Label67->setObjectName(QStringLiteral("Label67"));
    // Label top is the buttons' top (120 twips) nudged down 3 pixels.
    Label67->move(twipsToPixels(120), twipsToPixels(120) + 3);
    Label67->adjustSize();

    for (size_t i = 0; i < buttons().size(); ++i) {
        const ButtonInfo& info = buttons()[i];
        m_buttons[i] = makeFormatButton(strip, info.name, info.caption,
                                        twipsRect(info.leftTwips, TopTwips, info.widthTwips, HeightTwips));
    }
    // The named pointers alias `m_buttons`; their indices must match the table rows, since
    // `choose` uses the table index.
    GlossButton11 = m_buttons[0];
    GlossButton13 = m_buttons[1];
    GlossButton1 = m_buttons[2];
    GlossButton14 = m_buttons[3];
    GlossButton17 = m_buttons[4];
    connect(GlossButton11, &GlossButton::Click, this, &AudioFormatButtons::GlossButton11_Click);
    connect(GlossButton13, &GlossButton::Click, this, &AudioFormatButtons::GlossButton13_Click);
    connect(GlossButton1, &GlossButton::Click, this, &AudioFormatButtons::GlossButton1_Click);
    connect(GlossButton14, &GlossButton::Click, this, &AudioFormatButtons::GlossButton14_Click);
    connect(GlossButton17, &GlossButton::Click, this, &AudioFormatButtons::GlossButton17_Click);
}

void AudioFormatButtons::choose(int index)
{
    // The tab switch is skipped if the tabs object is gone, but the buttons are still recoloured.
    if (m_tabs)
        m_tabs->setTab(buttons()[size_t(index)].tab);
    // Resetting every button first ensures that only the clicked button keeps the mark colour.
    frms();
    m_buttons[size_t(index)]->setColorBright(fmt::MarkColor);
}

void AudioFormatButtons::GlossButton11_Click() { choose(0); }
void AudioFormatButtons::GlossButton1_Click() { choose(2); }
void AudioFormatButtons::GlossButton14_Click() { choose(3); }
void AudioFormatButtons::GlossButton17_Click() { choose(4); }

void AudioFormatButtons::GlossButton13_Click()
{
    // The list is not emptied: each click appends the profiles once more.
    if (m_tabs && m_engine)
        m_tabs->appendWmaProfiles(m_engine->SystemProfiles());
    // Profiles are appended before the tab is shown.
    choose(1);
}

void AudioFormatButtons::frms()
{
    for (GlossButton* b : m_buttons)
        b->setColorBright(fmt::PlainColor);
}
